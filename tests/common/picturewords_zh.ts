<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message><source>lumexShowName</source><translation>途万即时通</translation></message>
    <message><source>lumex</source><translation>途万</translation></message>
</context>
</TS>
