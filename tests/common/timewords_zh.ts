<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message><source>yesterday</source><translation>昨天</translation></message>
    <message><source>thedaybeforeyesterday</source><translation>前天</translation></message>
    <message><source>lgToday</source><translation>今天</translation></message>
</context>
</TS>
