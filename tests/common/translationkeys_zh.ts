<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message><source>groupNameNewFriend</source><translation>新的好友</translation></message>
    <message><source>groupNameFrequenceContacters</source><translation>常用联系人</translation></message>
    <message><source>service</source><translation>服务号</translation></message>
    <message><source>liveConfNotice</source><translation>直播会议通知</translation></message>
    <message><source>groupNameRoomNotice</source><translation>群通知</translation></message>
    <message><source>groupNameconfNotice</source><translation>会议通知</translation></message>
    <message><source>mucnotice</source><translation>群消息通知</translation></message>
    <message><source>mucDealtWith</source><translation>已处理</translation></message>
    <message><source>systemNotice</source><translation>系统通知</translation></message>
</context>
</TS>
