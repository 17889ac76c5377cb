<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CommonFun</name>
    <message><source>unsupportedMessage</source><translation>暂不支持该消息类型</translation></message>
</context>
</TS>
