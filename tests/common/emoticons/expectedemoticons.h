/*
 * Holds reference tables to compare the program's emoticon data with: the codes of each set, and a
 * flat list of display names. The two are linked only by the shortcut text, so a code changed in
 * one has to be changed in the other where it has a name. Spelling, letter case, punctuation and
 * order are all part of the expected data and must not be tidied or sorted. Both tables are inline
 * constants, so the units that include them share one copy.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The shortcut codes of the eight built-in sets, in display order, and the
// names fixed for three of them: the values messages and peers rely on.
struct ExpectedEmoticonSet
{
    // Points to a string literal, so nothing owns or frees it. Comparing two keys with == would
    // compare addresses; convert one to a QString or compare the characters.
    const char *key;
    // The position in the list is the position on display, so a code added in the middle shifts
    // those after it. The literals become QStrings through the implicit conversion from const char
    // *, which a unit built with QT_NO_CAST_FROM_ASCII does not have.
    QStringList shortcuts;
};

// The order of the sets counts as well: "dragonballemotion" is at index 2 and its first code is
// "/:lzwasai". Later sets use a prefix of their own, such as "/:ke", "/:mavro", "/:sz", "/:em" or
// "/:ej", but a prefix does not always settle the set: the codes of "classicemotion" begin with
// "/:q", and so do "/:qc" and "/:qidao" in the first set. Look a code up in the lists instead of
// judging by its start. The vector and its strings are built during static initialisation, not at
// compile time.
inline const QVector<ExpectedEmoticonSet> kExpectedEmoticonSets = {
    { "lumexemotion",
      {
      "/:wx", "/:dx", "/:am", "/:yun", "/:lh", "/:bin", "/:can", "/:ka", "/:gd", "/:yx", "/:tx",
      "/:criy", "/:kl", "/:ss", "/:dj", "/:fd", "/:ll", "/:sj", "/:hx", "/:jk", "/:se", "/:kbz",
      "/:ck", "/:ku", "/:zf", "/:wq", "/:wen", "/:jx", "/:bn", "/:qc", "/:nl", "/:pz", "/:jao",
      "/:tu", "/:tp", "/:cj", "/:yw", "/:bs", "/:sb", "/:jiong", "/:bz", "/:tired", "/:beis",
      "/:cahan", "/:daku", "/:dengyan", "/:guzhang", "/:jianxiao", "/:jingya", "/:wuzuixiao",
      "/:spittingblood", "/:wuyu", "/:wulianku", "/:wulianliulei", "/:xiaoku", "/:ziya", "/:aixin",
      "/:baoquan", "/:qidao", "/:bang", "/:cha", "/:ok", "/:gy", "/:no", "/:ws", "/:sl", "/:gb",
      "/:xin", "/:xs", "/:ty", "/:dg", "/:zt", "/:kf", "/:zd", "/:db", "/:xh", "/:kw", "/:dao",
      "/:fan", "/:ww", "/:pj", "/:wy", "/:lw" } },
    { "classicemotion",
      {
      "/:qwx", "/:qpz", "/:qse", "/:qfadai", "/:qdy", "/:qliul", "/:qhaixiu", "/:qbz", "/:qshui",
      "/:qdk", "/:qgang", "/:qfn", "/:qtp", "/:qzy", "/:qjingy", "/:qng", "/:qku", "/:qlh", "/:qzk",
      "/:qtu", "/:qtx", "/:qkeai", "/:qby", "/:qam", "/:qjie", "/:qtired", "/:qjk", "/:qqlh",
      "/:qhx", "/:qdb", "/:qfendou", "/:qzhouma", "/:qyw", "/:qxu", "/:qyun", "/:qzhm", "/:qsa",
      "/:qqkl", "/:qqda", "/:qzj", "/:qqcaih", "/:qkb", "/:qgzh", "/:qqdl", "/:qqhx", "/:qzhh",
      "/:qyhh", "/:qhq", "/:qbs", "/:qwq", "/:qkkl", "/:qyx", "/:qqinq", "/:qxxia", "/:qkln",
      "/:qqcd", "/:qxg", "/:qpj", "/:qlq", "/:qpingp", "/:qkf", "/:qfan", "/:qzht", "/:qmg",
      "/:qdx", "/:qshia", "/:qaix", "/:qxs", "/:qdg", "/:qshd", "/:qzhd", "/:qdao", "/:qzq",
      "/:qpch", "/:qbianb", "/:qyl", "/:qty", "/:qlw", "/:qyb", "/:qqiang", "/:qruo", "/:qwsh",
      "/:qshl", "/:qbq", "/:qgy", "/:qqt", "/:qqchj", "/:qan", "/:qno", "/:qok", "/:qaq", "/:qfw",
      "/:qtiaot", "/:qfd", "/:qouhuo", "/:qzhq", "/:qkt", "/:qht", "/:qtsh", "/:qhsh", "/:qjd",
      "/:qjw", "/:qxw", "/:qqztj", "/:qqytj", "/:qshx", "/:qbp", "/:qdl", "/:qfc", "/:qkge",
      "/:qgwu", "/:qyj", "/:qshuai", "/:qhec", "/:qqid", "/:qbaoj", "/:qbangbt", "/:qhen",
      "/:qxiam", "/:qxiangj", "/:qfeij", "/:qqic", "/:qgaotzzt", "/:qqchex", "/:qtaotyct", "/:quoy",
      "/:qxiay", "/:qqchaop", "/:qxiongm", "/:qdengp", "/:qfengc", "/:qnaoz", "/:qdas", "/:qqcaiq",
      "/:qzuanj", "/:qqshaf", "/:qzhij", "/:qyao", "/:qshouq", "/:qingw" } },
    { "dragonballemotion",
      {
      "/:lzwasai", "/:lzmemeda", "/:lzshy", "/:lzbye", "/:lzperfect", "/:lzshock", "/:lzheng",
      "/:lzanger", "/:lzcry", "/:lzjianxiao", "/:lzxinsai", "/:lzdrunk", "/:lztakepill",
      "/:lztired", "/:lzsleepy", "/:lzspeechless", "/:lzhotsong", "/:lzpitiful", "/:lzkanwo",
      "/:lzhehe", "/:lzdanding", "/:lzill", "/:lzheartbeat", "/:lzcaimi", "/:lzbeiguo", "/:lzfish",
      "/:lzquick" } },
    { "smalllionemotion",
      {
      "/:kesmile", "/:kegrin", "/:kecome", "/:ketitter", "/:keapplaud", "/:keshy", "/:kedig",
      "/:kenice", "/:kerun", "/:kecall", "/:kemua", "/:ketongue", "/:kewuyu", "/:kekiss", "/:kebut",
      "/:kehan", "/:kecry", "/:keheng", "/:kelookd", "/:keanger", "/:keshock", "/:keroar",
      "/:kesad", "/:kesleep", "/:kefoodie", "/:kepeek", "/:kericher", "/:kelionfc", "/:kemorning",
      "/:kebome", "/:keeat", "/:kemoney", "/:kepassby", "/:kegift", "/:keok", "/:keyeah", "/:kebye",
      "/:keshare", "/:kestrong", "/:keheart", "/:kebreak", "/:kerose", "/:kefade" } },
    { "mavroemotion",
      {
      "/:mavroaini", "/:mavrobang", "/:mavrobeiwo", "/:mavrobixin", "/:mavrobudaiwo",
      "/:mavrochouju", "/:mavrodacall", "/:mavrofangjia", "/:mavrofeiqi", "/:mavroguaiwo",
      "/:mavroheng", "/:mavrohongbao", "/:mavrojiaduqi", "/:mavrojiayou", "/:mavrokeai",
      "/:mavrolaopangxie", "/:mavrolue", "/:mavromai", "/:mavroqisi", "/:mavrosahua",
      "/:mavroshuaipangxie", "/:mavroshuang11", "/:mavrotaoyan", "/:mavrotianna", "/:mavrowanan",
      "/:mavroxihuan", "/:mavroxinliku", "/:mavroyao" } },
    { "lionarriveemotion",
      {
      "/:szhongbao", "/:szbixin", "/:szhaha", "/:szjiaban", "/:szzhuanqian", "/:szkuaidi",
      "/:szguaiwo", "/:szliuzou", "/:szchufa", "/:szguangjie", "/:szwao", "/:szzhuangsha", "/:sz88",
      "/:szshuijiao", "/:szyun", "/:sz66666" } },
    { "pelemojiemotion",
      {
      "/:emdaxiao", "/:emweixiao", "/:emfeiwen", "/:emkoushui", "/:emdaku", "/:emnanguo",
      "/:emzaijian", "/:emguzhang", "/:emfennu", "/:emaixin", "/:emshangxin", "/:emhuizhang",
      "/:emshengbing", "/:emxiaoku", "/:emshuaiku", "/:emshengqi", "/:emxuanyun", "/:emyiwen",
      "/:emguilian", "/:emshuijiao", "/:emhuimie", "/:emtaiyang", "/:emliwu", "/:emlazhu",
      "/:emfendou", "/:emshiluo", "/:emzhuanye", "/:emmaohan", "/:emmimang", "/:emhaixiu",
      "/:emotu", "/:embizui", "/:ememo", "/:emhongbao", "/:emdangao", "/:emxianhua", "/:emkongju",
      "/:emheixian", "/:emwuzui", "/:emhanxiao", "/:emwulian", "/:emziya", "/:emjingya", "/:emfue",
      "/:emzhaocai", "/:emfankun", "/:emmeiwei", "/:emdaji", "/:emshihua", "/:emgouwuche",
      "/:emqingzhu", "/:emganbei", "/:embaoquan", "/:emhuishou", "/:emjizhang", "/:emwoquan",
      "/:emok", "/:emchengzan", "/:embishi", "/:emwoshou", "/:emzhishang", "/:emzhiyou", "/:emye",
      "/:emgoushou", "/:embaituo" } },
    { "emoji",
      {
      "/:ej1f620:", "/:ej1f47f:", "/:ej1F627:", "/:ej1f630:", "/:ej1f632:", "/:ej1f601:",
      "/:ej1f921:", "/:ej1f616:", "/:ej1f615:", "/:ej1f920:", "/:ej1f622:", "/:ej1f61e:",
      "/:ej1f635:", "/:ej1f613:", "/:ej1f924:", "/:ej1f611:", "/:ej1f618:", "/:ej1f60b:",
      "/:ej1f631:", "/:ej1f915:", "/:ej1f637:", "/:ej1f62e:", "/:ej1f636:", "/:ej1f644:",
      "/:ej1f624:", "/:ej1f602:", "/:ej1f912:", "/:ej1f61b:", "/:ej1f628:", "/:ej1f633:",
      "/:ej2639:", "/:ej1f626:", "/:ej1f62c:", "/:ej1f600:", "/:ej1f603:", "/:ej1f604:",
      "/:ej1f605:", "/:ej1f606:", "/:ej1f917:", "/:ej1f62f:", "/:ej1f617:", "/:ej1f61a:",
      "/:ej1f619:", "/:ej1f62d:", "/:ej1f925:", "/:ej1f911:", "/:ej1f922:", "/:ej1f913:",
      "/:ej1f610:", "/:ej1f614:", "/:ej1f623:", "/:ej1f621:", "/:ej1f60c:", "/:ej1f923:",
      "/:ej1f625:", "/:ej1f634:", "/:ej1f62a:", "/:ej1f641:", "/:ej1f642:", "/:ej263a:",
      "/:ej1f607:", "/:ej1f60d:", "/:ej1f608:", "/:ej1f60a:", "/:ej1f60e:", "/:ej1f60f:",
      "/:ej1f927:", "/:ej1f61d:", "/:ej1f914:", "/:ej1f62b:", "/:ej1f612:", "/:ej1f643:",
      "/:ej1f629:", "/:ej1f609:", "/:ej1f61c:", "/:ej1f61f:", "/:ej1f910:", "/:ej1f4aa:",
      "/:ej1f47b:", "/:ej1f44c:", "/:ej1f389:", "/:ej1f64f", "/:ej1f381:", "/:ej1f44d:" } },
};

// A plain pair of literals with no set key: the set a name belongs to follows from finding its
// shortcut in the lists above.
struct ExpectedEmoticonName
{
    // Identifies the entry. It must match the code in the set character for character, including
    // the leading "/:".
    const char *shortcut;
    // Mostly Chinese text in a narrow literal, so decode it as UTF-8 where the compiler emits
    // that; reading it as Latin-1 would give wrong characters, although the ASCII shortcuts would
    // survive it. A name can also be digits alone, as "88" for "/:sz88".
    const char *name;
};

// Covers "dragonballemotion", "mavroemotion" and "lionarriveemotion" completely, in the order of
// their lists: 27 + 28 + 16 = 71 entries, so "/:mavroaini" is at index 27 and "/:szhongbao" at
// index 55. An emoticon added to one of these sets needs its entry at the matching place to keep
// the two parallel. Names are not unique: "/:mavrobixin" and "/:szbixin" share one, so a search
// from name to shortcut can give two answers. The array takes its length from the entries and
// consists of pointers to literals, so it needs no construction at start-up.
inline const ExpectedEmoticonName kExpectedEmoticonNames[] = {
    { "/:lzwasai", "哇塞" }, { "/:lzmemeda", "么么哒" }, { "/:lzshy", "害羞" }, { "/:lzbye", "再见" },
    { "/:lzperfect", "完美" }, { "/:lzshock", "震惊" }, { "/:lzheng", "哼" }, { "/:lzanger", "生气" },
    { "/:lzcry", "大哭" }, { "/:lzjianxiao", "奸笑" }, { "/:lzxinsai", "心塞" }, { "/:lzdrunk", "醉了" },
    { "/:lztakepill", "吃药" }, { "/:lztired", "好累" }, { "/:lzsleepy", "困了" },
    { "/:lzspeechless", "无语" }, { "/:lzhotsong", "嗨歌" }, { "/:lzpitiful", "可怜" },
    { "/:lzkanwo", "看我" }, { "/:lzhehe", "呵呵" }, { "/:lzdanding", "淡定" }, { "/:lzill", "生病" },
    { "/:lzheartbeat", "心动" }, { "/:lzcaimi", "财迷" }, { "/:lzbeiguo", "背锅" },
    { "/:lzfish", "咸鱼" }, { "/:lzquick", "赶快" }, { "/:mavroaini", "爱你" }, { "/:mavrobang", "很棒" },
    { "/:mavrobeiwo", "被窝" }, { "/:mavrobixin", "比心" }, { "/:mavrobudaiwo", "不带我" },
    { "/:mavrochouju", "丑拒" }, { "/:mavrodacall", "打call" }, { "/:mavrofangjia", "放假" },
    { "/:mavrofeiqi", "飞起" }, { "/:mavroguaiwo", "怪我" }, { "/:mavroheng", "哼哼哼" },
    { "/:mavrohongbao", "红包" }, { "/:mavrojiaduqi", "夹肚脐" }, { "/:mavrojiayou", "加油" },
    { "/:mavrokeai", "可爱" }, { "/:mavrolaopangxie", "捞螃蟹" }, { "/:mavrolue", "略" },
    { "/:mavromai", "买" }, { "/:mavroqisi", "气死" }, { "/:mavrosahua", "撒花" },
    { "/:mavroshuaipangxie", "双螃蟹" }, { "/:mavroshuang11", "双11" }, { "/:mavrotaoyan", "讨厌" },
    { "/:mavrotianna", "天呐" }, { "/:mavrowanan", "晚安" }, { "/:mavroxihuan", "喜欢" },
    { "/:mavroxinliku", "心里苦" }, { "/:mavroyao", "咬" }, { "/:szhongbao", "发红包" },
    { "/:szbixin", "比心" }, { "/:szhaha", "哈哈哈" }, { "/:szjiaban", "加班" },
    { "/:szzhuanqian", "努力赚钱" }, { "/:szkuaidi", "快递来了" }, { "/:szguaiwo", "怪我咯" },
    { "/:szliuzou", "偷偷溜走" }, { "/:szchufa", "出发" }, { "/:szguangjie", "逛街去" },
    { "/:szwao", "哇哦" }, { "/:szzhuangsha", "装傻" }, { "/:sz88", "88" },
    { "/:szshuijiao", "狮子睡觉" }, { "/:szyun", "狮子晕" }, { "/:sz66666", "66666" }};
