<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>TKeloCli</name>
    <message>
        <source>no client folder %1</source>
        <translation>没有客户端目录 %1</translation>
    </message>
    <message>
        <source>no account: sign in once with `kelo login --user NAME` (settings: %1)</source>
        <translation>没有帐号：请先用 `kelo login --user 用户名` 登录一次（设置：%1）</translation>
    </message>
    <message>
        <source>Password for %1: </source>
        <translation>%1 的密码：</translation>
    </message>
    <message>
        <source>no password for %1: set KELO_PASSWORD, or run `kelo login` on a terminal</source>
        <translation>没有 %1 的密码：请设置 KELO_PASSWORD，或在终端上运行 `kelo login`</translation>
    </message>
    <message>
        <source>could not write %1: the account is not remembered</source>
        <translation>无法写入 %1：帐号没有记住</translation>
    </message>
    <message>
        <source>no secret store: later commands need KELO_PASSWORD or a terminal</source>
        <translation>没有系统密钥环：之后的命令需要 KELO_PASSWORD 或终端</translation>
    </message>
    <message>
        <source>signed in as %1</source>
        <translation>已登录为 %1</translation>
    </message>
    <message>
        <source>account  %1
balance  %2
points   %3
numbers  at most %4 at once</source>
        <translation>帐号  %1
余额  %2
积分  %3
号码  最多同时 %4 个</translation>
    </message>
    <message>
        <source>page %1 of %2, %3 projects</source>
        <translation>第 %1 页，共 %2 页，%3 个项目</translation>
    </message>
    <message>
        <source>no project &apos;%1&apos;: `kelo projects --search TEXT` lists them</source>
        <translation>没有项目“%1”：用 `kelo projects --search 文字` 列出项目</translation>
    </message>
    <message>
        <source>%1 is not a number %2 is waiting for (history.db knows the numbers kelo and the client take)</source>
        <translation>%1 不是 %2 正在等待的号码（history.db 记录 kelo 和客户端获取的号码）</translation>
    </message>
    <message>
        <source>no SMS within the five minutes</source>
        <translation>五分钟内没有收到短信</translation>
    </message>
    <message>
        <source>not released: </source>
        <translation>没有释放：</translation>
    </message>
    <message>
        <source>no SMS within the time limit of %1 s</source>
        <translation>在 %1 秒的时限内没有收到短信</translation>
    </message>
    <message>
        <source>interrupted: waiting up to %1 s for the numbers being taken, to release them (Ctrl+C again to leave them held)</source>
        <translation>已中断：最多等待 %1 秒，等正在获取的号码到来后释放它们（再按 Ctrl+C 则保留号码）</translation>
    </message>
    <message>
        <source>releasing the numbers of this run (Ctrl+C again to leave them held)</source>
        <translation>正在释放本次获取的号码（再按 Ctrl+C 则保留号码）</translation>
    </message>
    <message>
        <source>waiting for %1 code, %2 left</source>
        <translation>正在等待 %1 个验证码，剩余 %2</translation>
    </message>
    <message>
        <source>waiting for %1 codes, %2 left</source>
        <translation>正在等待 %1 个验证码，剩余 %2</translation>
    </message>
    <message>
        <source>%1 was never taken by %2 (history.db has no project for it)</source>
        <translation>%2 从未获取过 %1（history.db 中没有它的项目）</translation>
    </message>
    <message>
        <source>%1 is not a number %2 holds</source>
        <translation>%1 不是 %2 占用的号码</translation>
    </message>
    <message>
        <source>the SMS was not delivered</source>
        <translation>短信没有送达</translation>
    </message>
    <message>
        <source>the service did not take the SMS</source>
        <translation>服务没有接受这条短信</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
</context>
<context>
    <name>kelo</name>
    <message>
        <source>sign in and keep the account for later commands</source>
        <translation>登录并为之后的命令记住帐号</translation>
    </message>
    <message>
        <source>the account&apos;s name, balance and limits</source>
        <translation>帐号的名称、余额和限额</translation>
    </message>
    <message>
        <source>id, name, price and type of the projects</source>
        <translation>项目的编号、名称、价格和类型</translation>
    </message>
    <message>
        <source>take 1-10 numbers of a project (by id or exact name); with --wait, wait for their codes</source>
        <translation>获取一个项目（编号或完整名称）的 1-10 个号码；加 --wait 等待验证码</translation>
    </message>
    <message>
        <source>wait for the codes of numbers already taken</source>
        <translation>等待已获取号码的验证码</translation>
    </message>
    <message>
        <source>release numbers</source>
        <translation>释放号码</translation>
    </message>
    <message>
        <source>put numbers on the account&apos;s blacklist (and release them)</source>
        <translation>把号码加入帐号的黑名单（并释放）</translation>
    </message>
    <message>
        <source>send an SMS from a number held; --wait follows its delivery</source>
        <translation>从占用的号码发送短信；加 --wait 跟踪送达状态</translation>
    </message>
    <message>
        <source>the numbers, SMS and codes kept in history.db</source>
        <translation>history.db 中保存的号码、短信和验证码</translation>
    </message>
    <message>
        <source>--user needs a name</source>
        <translation>--user 需要用户名</translation>
    </message>
    <message>
        <source>--page must be a page number from 1</source>
        <translation>--page 必须是从 1 起的页码</translation>
    </message>
    <message>
        <source>--count must be 1 to 10</source>
        <translation>--count 必须是 1 到 10</translation>
    </message>
    <message>
        <source>--number must be a phone number of 11 digits</source>
        <translation>--number 必须是 11 位手机号码</translation>
    </message>
    <message>
        <source>--carrier must be any, telecom, mobile, unicom or virtual (or 0 to 4)</source>
        <translation>--carrier 必须是 any、telecom、mobile、unicom 或 virtual（或 0 到 4）</translation>
    </message>
    <message>
        <source>--timeout must be a number of seconds from 1 to 3600</source>
        <translation>--timeout 必须是 1 到 3600 的秒数</translation>
    </message>
    <message>
        <source>--since must be a date (2026-12-01) or a date and time (2026-12-01T08:00)</source>
        <translation>--since 必须是日期（2026-12-01）或日期和时间（2026-12-01T08:00）</translation>
    </message>
    <message>
        <source>Exit status:
  0    every number got its code, or the command did what it says
  1    wrong usage
  2    the time limit was reached (numbers without a code are released)
  3    the sign-in was refused
  4    network, TLS or service failure (the reason on standard error)
  5    not enough balance, or over the account&apos;s limit of numbers
  130  interrupted by Ctrl+C, 143 by SIGTERM: the numbers this run took are released
       (unless --keep) and recorded; a second Ctrl+C ends at once
</source>
        <translation>退出状态：
  0    每个号码都收到了验证码，或命令已完成
  1    用法错误
  2    到达时限（没有验证码的号码已释放）
  3    登录被拒绝
  4    网络、TLS 或服务失败（原因见标准错误输出）
  5    余额不足，或超过帐号的号码限额
  130  被 Ctrl+C 中断，143 被 SIGTERM 中断：本次获取的号码已释放
       （除非 --keep）并已记录；再按一次 Ctrl+C 立即结束
</translation>
    </message>
    <message>
        <source>Usage: kelo [--json] [--client-dir DIR] COMMAND [ARGS]

Takes numbers of the SMS verification-code service and waits for their codes, with the client&apos;s settings
(client.cfg), secret store and history (history.db).

Commands:
</source>
        <translation>用法：kelo [--json] [--client-dir DIR] COMMAND [ARGS]

从短信验证码服务获取号码并等待验证码，使用客户端的设置（client.cfg）、
系统密钥环和历史记录（history.db）。

命令：
</translation>
    </message>
    <message>
        <source>
Options of every command:
  --json             one JSON object per line and event (number, sms, code, released, sent,
                     delivered, error), each with number, project and time
  --client-dir DIR   the client folder whose client.cfg and history.db to use (also
                     KELO_CLIENT_DIR); by default the client&apos;s beside kelo when its client.cfg
                     is there, else the client that ran last for this user (it notes its folder
                     in ~/.local/state/kelo), else kelo&apos;s own folder, or ~/.config/kelo and
                     ~/.local/share/kelo when installed
  -h, --help         this help; `kelo COMMAND --help` for one command
  --version          the version

The password comes from KELO_PASSWORD, the desktop&apos;s secret store (kept there by `kelo login`), or a
prompt without echo on a terminal; it is never printed and never taken from the command line.
Progress goes to standard error, and only on a terminal. The language is the key language of
client.cfg (en or zh_CN), else the locale&apos;s: English for en_* and C, Chinese for the others.

</source>
        <translation>
所有命令的选项：
  --json             每个事件一行 JSON 对象（number、sms、code、released、sent、
                     delivered、error），各带 number、project 和 time
  --client-dir DIR   使用哪个客户端目录的 client.cfg 和 history.db（也可用
                     KELO_CLIENT_DIR）；默认：kelo 旁边有 client.cfg 时用它，否则用此用户
                     最近运行的客户端（它把目录记在 ~/.local/state/kelo 中），否则用 kelo
                     自己的目录，安装版用 ~/.config/kelo 和 ~/.local/share/kelo
  -h, --help         本帮助；`kelo COMMAND --help` 查看单个命令
  --version          版本

密码来自 KELO_PASSWORD、系统密钥环（由 `kelo login` 保存）或终端上不回显的
提示；密码从不显示，也从不从命令行读取。
进度只在终端上显示，写到标准错误输出。语言取 client.cfg 的 language 键
（en 或 zh_CN），否则按区域设置：en_* 和 C 为英文，其他为中文。

</translation>
    </message>
    <message>
        <source>usage: %1</source>
        <translation>用法：%1</translation>
    </message>
    <message>
        <source>See `%1 --help`.</source>
        <translation>请查看 `%1 --help`。</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>用法：%1</translation>
    </message>
    <message>
        <source>a command is needed: %1</source>
        <translation>需要一个命令：%1</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;; the commands are %2</source>
        <translation>未知命令“%1”；命令有 %2</translation>
    </message>
    <message>
        <source>--%1 is not an option of %2</source>
        <translation>--%1 不是 %2 的选项</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>多余的参数“%1”</translation>
    </message>
    <message>
        <source>PROJECT is needed: a project id or its exact name</source>
        <translation>需要 PROJECT：项目编号或完整名称</translation>
    </message>
    <message>
        <source>one PROJECT only; --count takes more numbers</source>
        <translation>只能有一个 PROJECT；用 --count 获取更多号码</translation>
    </message>
    <message>
        <source>--number takes one named number: leave out --count</source>
        <translation>--number 只获取指定的一个号码：请去掉 --count</translation>
    </message>
    <message>
        <source>--release-after needs --wait</source>
        <translation>--release-after 需要 --wait</translation>
    </message>
    <message>
        <source>NUMBER... or --all is needed</source>
        <translation>需要 NUMBER... 或 --all</translation>
    </message>
    <message>
        <source>NUMBER is needed</source>
        <translation>需要 NUMBER</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a phone number of 11 digits</source>
        <translation>“%1”不是 11 位手机号码</translation>
    </message>
    <message>
        <source>either NUMBER... or --all</source>
        <translation>NUMBER... 和 --all 只能选一个</translation>
    </message>
    <message>
        <source>one NUMBER sends</source>
        <translation>只能从一个 NUMBER 发送</translation>
    </message>
    <message>
        <source>--to RECIPIENT is needed</source>
        <translation>需要 --to RECIPIENT</translation>
    </message>
    <message>
        <source>--text TEXT is needed</source>
        <translation>需要 --text TEXT</translation>
    </message>
    <message>
        <source>either --json or --csv</source>
        <translation>--json 和 --csv 只能选一个</translation>
    </message>
</context>
</TS>
