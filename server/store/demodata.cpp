/*
 * Fills an empty database with a fixed demo world: two accounts, the projects of kProjects,
 * favourites of the demo account and a pool of phone numbers for each carrier index. FillIfEmpty
 * looks for accounts, hashes the passwords outside any transaction, then looks again inside the
 * writing transaction, so that an account created in between makes it stop without writing. The
 * numbers come from a generator with a fixed seed, so the pool is the same on every run.
 */
#include "demodata.h"

#include "accounts.h"
#include "database.h"
#include "leases.h"
#include "projects.h"
#include "secrets.h"

#include <QRandomGenerator>

namespace {

// type and state are stored as they are; the schema accepts only types 0, 1 and 2.
struct DemoProject {
    const char* name;
    int type;
    int state;
};

// Fictional sites; the type mix and the few projects under review give every catalogue filter something.
const DemoProject kProjects[] = {
    {"某某网", 0, 1},   {"测试", 0, 1},       {"星河视频", 0, 1}, {"青柠外卖", 0, 1},   {"云帆出行", 0, 1},
    {"蓝鲸网盘", 0, 1}, {"橙子社区", 0, 1},   {"飞鸟邮箱", 0, 1}, {"Abc游戏", 0, 1},    {"小熊商城", 1, 1},
    {"木棉论坛", 0, 1}, {"北极星阅读", 0, 1}, {"海豚音乐", 2, 1}, {"银杏招聘", 0, 1},   {"松果直播", 0, 1},
    {"火花交友", 1, 1}, {"竹林笔记", 0, 1},   {"晴天旅行", 2, 1}, {"MiniGo打车", 0, 1}, {"蜂巢快递", 0, 1},
    {"柚子相机", 0, 1}, {"稻草人二手", 1, 1}, {"灯塔新闻", 0, 1}, {"雪球理财", 2, 0},   {"麦田外卖", 0, 1},
    {"鲸鱼电竞", 0, 0}, {"星空影院", 0, 1},   {"风铃租房", 1, 1}, {"白鹭医疗", 0, 1},   {"紫藤教育", 2, 1},
    {"糖果社交", 0, 1}, {"远山地图", 0, 1},   {"松鼠优选", 1, 0}, {"山茶美妆", 0, 1},   {"流星体育", 2, 1},
    {"玉兔读书", 0, 1}, {"极光办公", 1, 1},   {"大象家居", 0, 0}, {"百灵FM", 0, 1},     {"天鹅票务", 2, 1},
};

// The code after its keyword, before it, and as letters and digits.
const char* const kTemplates[] = {
    "【%1】您的验证码是{code}，5分钟内有效。", "【%1】{code}（注册验证码），请在20分钟内完成注册。",
    "【%1】验证码：{mixed}，请勿泄露给他人。", "【%1】您正在登录，校验码{code}，如非本人操作请忽略。",
    "【%1】动态码{mixed}，10分钟内有效。",
};

const char* const kAddresses[] = {
    "http://p%1.example.com/register",
    "p%1.example.org/reg.aspx",
    "https://www.example.net/signup/%1",
};

struct Carrier {
    int index;
    QList<int> prefixes;
    int count;
};

const Carrier kCarriers[] = {
    {1, {133, 153, 177, 180, 181, 189}, 60},
    {2, {134, 135, 136, 137, 138, 139, 150, 151, 152, 157, 158, 159, 182, 183, 187, 188}, 60},
    {3, {130, 131, 132, 155, 156, 185, 186}, 50},
    {4, {170, 171}, 30},
};

// Favourites of demo: one of each type.
const qint64 kFavourites[] = {1, 10, 13};

// id is the project's 1-based position in kProjects.
Project demoProject(int id, const DemoProject& d) {
    Project p;
    p.name = QString::fromUtf8(d.name);
    p.type = d.type;
    p.state = d.state;
    // The address pattern cycles every three ids and carries the id.
    p.address = QString::fromLatin1(kAddresses[id % 3]).arg(id);
    // Prices are in cents: id 1 costs 50, and id 2 gives (74 % 20 + 1) * 10 = 150; every other id
    // falls between 10 and 200.
    p.price = id == 1 ? 50 : (id * 37 % 20 + 1) * 10;
    // The five templates cycle by id, each with the project's name.
    p.smsTemplate = QString::fromUtf8(kTemplates[(id - 1) % 5]).arg(p.name);
    if (p.sends()) {
        // The id is padded to three digits: id 7 gives "1069007001,1069007002".
        p.recvNumbers = QStringLiteral("1069%1001,1069%1002").arg(id, 3, 10, QChar(u'0'));
        p.notes = QStringLiteral("获取号码后，请用该号码发送短信到列出的接收号码之一，发送后等待状态确认。");
    } else {
        p.notes = QStringLiteral("用于%1注册或登录，验证码一般在1分钟内到达。").arg(p.name);
    }
    return p;
}

} // namespace

namespace DemoData {

bool FillIfEmpty(Database& db, qint64 now) {
    {
        Transaction tx(db);
        if (Accounts::Any(db))
            return false;
    }
    // Hashed before the transaction so that the connection's lock is not held while the hashes are
    // computed.
    const QString password = QString::fromLatin1(kPassword);
    const QString demoHash = HashPassword(password);
    const QString lockedHash = HashPassword(password);

    Transaction tx(db);
    // Looked at again because another writer may have added an account after the first check.
    if (Accounts::Any(db))
        return false;
    NewAccount demo;
    demo.name = QString::fromLatin1(kUser);
    demo.balance = 10000;
    demo.maxNumbers = 10;
    const qint64 demoId = Accounts::Create(db, demo, demoHash, now);
    NewAccount locked;
    locked.name = QString::fromLatin1(kLockedUser);
    locked.locked = true;
    Accounts::Create(db, locked, lockedHash, now);

    int id = 0;
    // Projects are created in kProjects order, with ids counted from 1.
    for (const DemoProject& d : kProjects)
        Projects::Create(db, demoProject(++id, d), 0);
    for (qint64 favourite : kFavourites)
        Projects::AddFavourite(db, demoId, favourite);

    QRandomGenerator numbers(20261213); // the same pool on every machine
    for (const Carrier& carrier : kCarriers) {
        // made grows only for new numbers, so a duplicate draw is retried and each carrier gets
        // exactly its count: 60 + 60 + 50 + 30 = 200.
        for (int made = 0; made < carrier.count;) {
            const int prefix = carrier.prefixes[numbers.bounded(static_cast<int>(carrier.prefixes.size()))];
            // A three-digit prefix and eight zero-padded digits make eleven: prefix 133 and draw
            // 42 give "13300000042".
            const QString number =
                QString::number(prefix) + QStringLiteral("%1").arg(numbers.bounded(100000000), 8, 10, QChar(u'0'));
            if (Leases::NumberExists(db, number))
                continue;
            Leases::AddNumber(db, number, carrier.index);
            ++made;
        }
    }
    // Accounts, projects, favourites and numbers are written in one commit or not at all.
    tx.commit();
    return true;
}

} // namespace DemoData
