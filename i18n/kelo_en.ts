<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>GuideBubble</name>
    <message>
        <source>点击或按 Esc 关闭</source>
        <translation>Click or press Esc to close</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>未完成</source>
        <translation>Unfinished</translation>
    </message>
    <message>
        <source>已收到验证码</source>
        <translation>Code received</translation>
    </message>
    <message>
        <source>已释放</source>
        <translation>Released</translation>
    </message>
    <message>
        <source>已加黑</source>
        <translation>Blacklisted</translation>
    </message>
    <message>
        <source>已超时</source>
        <translation>Timed out</translation>
    </message>
    <message>
        <source>已移除</source>
        <translation>Removed</translation>
    </message>
    <message>
        <source>已发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>发送中</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>发送成功</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>发送失败！</source>
        <translation>Sending failed!</translation>
    </message>
    <message>
        <source>时间,账号,项目,号码,验证码,短信,短信时间,结果,发往,发送状态,来源</source>
        <translation>Time,Account,Project,Number,Code,SMS,SMS time,Result,Sent to,Send state,Source</translation>
    </message>
    <message>
        <source>命令行</source>
        <translation>command line</translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>无法打开浏览器，请复制下面的网址，在浏览器中打开：
%1</source>
        <translation>The browser could not be opened. Copy this address and open it in a browser:
%1</translation>
    </message>
    <message>
        <source>复制网址</source>
        <translation>Copy address</translation>
    </message>
</context>
<context>
    <name>Protocol</name>
    <message>
        <source>用户已被锁定！</source>
        <translation>The account is locked!</translation>
    </message>
    <message>
        <source>参数错误！</source>
        <translation>Invalid parameters!</translation>
    </message>
    <message>
        <source>登录错误！</source>
        <translation>Sign-in error!</translation>
    </message>
    <message>
        <source>收短信</source>
        <translation>Receive SMS</translation>
    </message>
    <message>
        <source>发短信</source>
        <translation>Send SMS</translation>
    </message>
    <message>
        <source>收发短信</source>
        <translation>Receive and send SMS</translation>
    </message>
    <message>
        <source>未知类型</source>
        <translation>Unknown type</translation>
    </message>
    <message>
        <source>登录错误：用户名或密码不正确！</source>
        <translation>Sign-in error: wrong user name or password!</translation>
    </message>
</context>
<context>
    <name>ServiceReach</name>
    <message>
        <source>无法连接服务器，正在重试…</source>
        <translation>No connection, retrying…</translation>
    </message>
    <message>
        <source>无法连接服务器</source>
        <translation>Cannot reach the server</translation>
    </message>
    <message>
        <source>服务器没有应答</source>
        <translation>The server did not answer</translation>
    </message>
    <message>
        <source>服务器证书无效</source>
        <translation>The server&apos;s certificate is not valid</translation>
    </message>
    <message>
        <source>服务器出错（HTTP %1）</source>
        <translation>Server error (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器的应答无法识别</source>
        <translation>The server&apos;s answer was not understood</translation>
    </message>
    <message>
        <source>网络错误</source>
        <translation>Network error</translation>
    </message>
    <message>
        <source>服务器证书无效：证书不属于这个地址 %1
请检查 client.cfg 中 hosts 的服务器地址是否与证书上的名称一致</source>
        <translation>The server&apos;s certificate is not valid: it does not belong to this address %1
Check that the server&apos;s address in hosts of client.cfg matches the name on the certificate</translation>
    </message>
    <message>
        <source>服务器证书无效：证书已过期或尚未生效 %1
请检查本机的日期和时间，或请服务器管理员更换证书</source>
        <translation>The server&apos;s certificate is not valid: it has expired or is not valid yet %1
Check this computer&apos;s date and time, or ask the server&apos;s administrator to renew the certificate</translation>
    </message>
    <message>
        <source>服务器证书无效：证书的颁发机构不受信任 %1
自建的服务请在 client.cfg 中用 cafile 指定证书颁发机构</source>
        <translation>The server&apos;s certificate is not valid: its authority is not trusted %1
For a service of your own, name its certificate authority with cafile in client.cfg</translation>
    </message>
</context>
<context>
    <name>TFrmGetOne</name>
    <message>
        <source>获取指定号码</source>
        <translation>Specific number</translation>
    </message>
    <message>
        <source>请输入指定的手机号码：</source>
        <translation>Enter the mobile number:</translation>
    </message>
    <message>
        <source>指定的手机号码</source>
        <translation>The mobile number</translation>
    </message>
    <message>
        <source>确  定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取  消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>号码不正确!</source>
        <translation>The number is not valid!</translation>
    </message>
</context>
<context>
    <name>THistoryStore</name>
    <message>
        <source>历史记录文件是一个链接，已移到 %1，重新开始记录</source>
        <translation>The history file was a link; it was moved to %1 and a new history begins</translation>
    </message>
    <message>
        <source>历史记录已关闭：无法打开 %1</source>
        <translation>History is off: %1 cannot be opened</translation>
    </message>
    <message>
        <source>历史记录文件已损坏，已移到 %1，重新开始记录</source>
        <translation>The history file was damaged; it was moved to %1 and a new history begins</translation>
    </message>
    <message>
        <source>历史记录已关闭：无法使用 %1</source>
        <translation>History is off: %1 cannot be used</translation>
    </message>
</context>
<context>
    <name>TServiceClient</name>
    <message>
        <source>登录失败！</source>
        <translation>Sign-in failed!</translation>
    </message>
    <message>
        <source>登录失败：服务器回答“%1”</source>
        <translation>Sign-in failed: the server answered “%1”</translation>
    </message>
    <message>
        <source>获取用户信息发送了错误，请重新登录！</source>
        <translation>Getting the account information failed; please sign in again!</translation>
    </message>
    <message>
        <source>已达到最大号码获取数，可点击“释放号码”按钮或等待任务结束后再获取</source>
        <translation>The most numbers allowed are held. Click “Release” or wait for tasks to end before getting more</translation>
    </message>
    <message>
        <source>此项目系统暂时缺号，请联系客服或者稍后再试，系统不定时更新号码! </source>
        <translation>This project has no numbers at the moment. Contact support or try again later; numbers are added from time to time! </translation>
    </message>
    <message>
        <source>指定的号码不存在于系统中！</source>
        <translation>The number is not in the system!</translation>
    </message>
    <message>
        <source>指定的号码繁忙，请稍后再试！！</source>
        <translation>The number is busy; please try again later!!</translation>
    </message>
    <message>
        <source>获取号码发生了错误，请稍后再试！</source>
        <translation>Getting numbers failed; please try again later!</translation>
    </message>
    <message>
        <source>号码释放发生了错误！</source>
        <translation>Releasing the numbers failed!</translation>
    </message>
    <message>
        <source>加黑号码失败</source>
        <translation>Blacklisting failed</translation>
    </message>
    <message>
        <source>短信提交失败！</source>
        <translation>The SMS was not accepted!</translation>
    </message>
    <message>
        <source>获取用户信息发送了错误：%1</source>
        <translation>Getting the account information failed: %1</translation>
    </message>
</context>
<context>
    <name>Tfmhistory</name>
    <message>
        <source>历史记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>搜索项目、号码、验证码或短信</source>
        <translation>Search projects, numbers, codes or SMS</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Dates</translation>
    </message>
    <message>
        <source>开始日期</source>
        <translation>From date</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>结束日期</source>
        <translation>To date</translation>
    </message>
    <message>
        <source>账号：</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>账号</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>点击号码或验证码即可复制</source>
        <translation>Click a number or code to copy it</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>号码</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>验证码</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>短信</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>全部账号</source>
        <translation>All accounts</translation>
    </message>
    <message>
        <source>发往 %1：%2</source>
        <translation>To %1: %2</translation>
    </message>
    <message>
        <source>共%1条，点击号码或验证码即可复制</source>
        <translation>%1 rows. Click a number or code to copy it</translation>
    </message>
    <message>
        <source>显示最新%1条（导出包含全部），点击号码或验证码即可复制</source>
        <translation>The newest %1 rows are shown (an export holds all). Click a number or code to copy it</translation>
    </message>
    <message>
        <source>%1 号码已复制</source>
        <translation>Number %1 copied</translation>
    </message>
    <message>
        <source>%1 验证码已复制</source>
        <translation>Code %1 copied</translation>
    </message>
    <message>
        <source>历史记录.csv</source>
        <translation>history.csv</translation>
    </message>
    <message>
        <source>已导出%1条记录</source>
        <translation>%1 rows exported</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
</context>
<context>
    <name>Tfmkelomain</name>
    <message>
        <source>Kelo验证码</source>
        <translation>Kelo Codes</translation>
    </message>
    <message>
        <source>页面</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation>Get codes</translation>
    </message>
    <message>
        <source>项目管理</source>
        <translation>Projects</translation>
    </message>
    <message>
        <source>窗口置顶</source>
        <translation>Stay on top</translation>
    </message>
    <message>
        <source>用户(&amp;U)</source>
        <translation>&amp;User</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>界面语言(&amp;L)</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>资金记录</source>
        <translation>Payments</translation>
    </message>
    <message>
        <source>短信记录</source>
        <translation>SMS records</translation>
    </message>
    <message>
        <source>帐号管理</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>历史记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>关闭程序</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>在线充值</source>
        <translation>Top up</translation>
    </message>
    <message>
        <source>官方网站</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Help pages</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <comment>the language of the desktop&apos;s locale</comment>
        <translation>System language</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>API接口</source>
        <translation>API</translation>
    </message>
    <message>
        <source>联系我们</source>
        <translation>Contact us</translation>
    </message>
    <message>
        <source>等级积分</source>
        <translation>Levels and points</translation>
    </message>
    <message>
        <source>显示主界面</source>
        <translation>Show the main window</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>登录失败：无法连接服务器 %1
请检查网络，或服务是否在运行</source>
        <translation>Sign-in failed: cannot reach the server %1
Check the network, or whether the service is running</translation>
    </message>
    <message>
        <source>登录失败：服务器没有应答，请稍后再试</source>
        <translation>Sign-in failed: the server did not answer; please try again later</translation>
    </message>
    <message>
        <source>登录失败：服务器的应答无法识别（可能被网络代理或认证页面拦截）</source>
        <translation>Sign-in failed: the server&apos;s answer was not understood (a network proxy or a login portal may have caught it)</translation>
    </message>
    <message>
        <source>登录失败：%1</source>
        <translation>Sign-in failed: %1</translation>
    </message>
    <message>
        <source>Kelo平台客户端</source>
        <translation>Kelo client</translation>
    </message>
    <message>
        <source>本软件禁止用于任何违法犯罪活动，请勿侵害他人利益，否则与软件提供方无关。</source>
        <translation>This software must not be used for any unlawful purpose or to harm others; its provider bears no responsibility for such use.</translation>
    </message>
    <message>
        <source>历史记录已关闭：无法写入 history.db</source>
        <translation>History is off: history.db cannot be written</translation>
    </message>
    <message>
        <source>%1
版本 V%2</source>
        <translation>%1
Version V%2</translation>
    </message>
    <message>
        <source>
服务器 %1</source>
        <translation>
Server %1</translation>
    </message>
    <message>
        <source>设置文件无法读取，本次使用默认设置，设置不会保存</source>
        <translation>The settings file cannot be read: default settings are used and nothing is saved</translation>
    </message>
    <message>
        <source>没有可用的系统密钥环，记住的密码以较弱的加密保存在 client.cfg 中</source>
        <translation>No system keyring: the remembered password is kept in client.cfg with weak encryption</translation>
    </message>
    <message>
        <source>设置文件无法写入，本次的设置不会保存</source>
        <translation>The settings file cannot be written: settings are not saved this time</translation>
    </message>
    <message>
        <source>上次还有%1个号码未完成，是否恢复？</source>
        <translation>%1 numbers were unfinished last time. Restore them?</translation>
    </message>
    <message>
        <source>收到验证码 %1</source>
        <translation>Code received %1</translation>
    </message>
    <message>
        <source>%1  %2  验证码：%3</source>
        <extracomment>project, number, code</extracomment>
        <translation>%1  %2  Code: %3</translation>
    </message>
    <message>
        <source>%1个验证码</source>
        <translation>%1 codes</translation>
    </message>
    <message>
        <source>%1 用户登录</source>
        <extracomment>the login window&apos;s title after the program&apos;s name</extracomment>
        <translation>%1 Sign in</translation>
    </message>
    <message>
        <source>连接未加密</source>
        <translation>Connection not encrypted</translation>
    </message>
    <message>
        <source>密码以明文传送。在 client.cfg 的 hosts 中把服务器地址写成 https://主机名 可加密连接</source>
        <translation>The password is sent in clear. Write the server as https://host in hosts of client.cfg to encrypt the connection</translation>
    </message>
    <message>
        <source>%1 已登录  |  余额：%2  |  已占用号码：%3/%4</source>
        <translation>%1 signed in  |  Balance: %2  |  Numbers held: %3/%4</translation>
    </message>
    <message>
        <source>不自动升级：本程序已安装在系统中，由软件包管理器升级</source>
        <translation>No self-update: this program is installed on the system and the package manager updates it</translation>
    </message>
    <message>
        <source>无法自动升级：没有发布者公钥</source>
        <translation>Cannot self-update: no publisher key</translation>
    </message>
    <message>
        <source>无法自动升级：程序目录不可写</source>
        <translation>Cannot self-update: the program&apos;s folder is not writable</translation>
    </message>
    <message>
        <source>确定要退出%1吗？</source>
        <translation>Quit %1?</translation>
    </message>
    <message>
        <source>界面语言将在程序下次启动时更改</source>
        <translation>The language changes the next time the program starts</translation>
    </message>
    <message>
        <source>无法自动升级：磁盘空间不足或无法写入，稍后再试</source>
        <translation>Cannot self-update: not enough disk space or the disk cannot be written; trying again later</translation>
    </message>
    <message>
        <source>发现新版本，自动升级失败！请前往官网下载最新版本</source>
        <translation>A new version was found but the self-update failed! Please download the latest version from the website</translation>
    </message>
    <message>
        <source>新版本已就绪，号码任务结束后自动升级</source>
        <translation>A new version is ready and installs once the number tasks end</translation>
    </message>
    <message>
        <source>立即升级</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>无法自动升级：升级程序无法启动</source>
        <translation>Cannot self-update: the updater cannot start</translation>
    </message>
    <message>
        <source>程序仍在后台运行，点击托盘图标可打开主窗口；在托盘菜单中选择“退出”可结束程序</source>
        <translation>The program is still running in the background. Click the tray icon to open the main window; choose “Quit” in the tray menu to end the program</translation>
    </message>
    <message>
        <source>无法自动升级：%1</source>
        <translation>Cannot self-update: %1</translation>
    </message>
</context>
<context>
    <name>Tfmlogin</name>
    <message>
        <source>Kelo验证码平台  用户登录</source>
        <translation>Kelo Code Platform  Sign in</translation>
    </message>
    <message>
        <source>用户名：</source>
        <translation>Username:</translation>
    </message>
    <message>
        <source>密    码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>请输入用户名</source>
        <translation>Enter your user name</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>请输入用户密码</source>
        <translation>Enter your password</translation>
    </message>
    <message>
        <source>记住密码</source>
        <translation>Remember me</translation>
    </message>
    <message>
        <source>自动登录</source>
        <translation>Auto sign-in</translation>
    </message>
    <message>
        <source>马上登录</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>马上注册</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>正在获取服务器信息,请稍后...</source>
        <translation>Getting the server&apos;s information, please wait...</translation>
    </message>
    <message>
        <source>登录中...</source>
        <translation>Signing in...</translation>
    </message>
    <message>
        <source>用户名不能为空！</source>
        <translation>The user name must not be empty!</translation>
    </message>
    <message>
        <source>用户密码不能为空！</source>
        <translation>The password must not be empty!</translation>
    </message>
</context>
<context>
    <name>Tfmpara</name>
    <message>
        <source>参数设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>自动获取验证码间隔时间：</source>
        <translation>Code polling interval:</translation>
    </message>
    <message>
        <source>自动获取验证码间隔时间（秒）</source>
        <translation>Code polling interval (seconds)</translation>
    </message>
    <message>
        <source>调整间隔时间</source>
        <translation>Change the interval</translation>
    </message>
    <message>
        <source>(秒)</source>
        <translation>(s)</translation>
    </message>
    <message>
        <source>提取验证码设置</source>
        <translation>Code extraction</translation>
    </message>
    <message>
        <source>自动提取验证码</source>
        <translation>Extract codes automatically</translation>
    </message>
    <message>
        <source>验证码类型：</source>
        <translation>Code type:</translation>
    </message>
    <message>
        <source>仅数字</source>
        <translation>Digits only</translation>
    </message>
    <message>
        <source>数字或字母</source>
        <translation>Digits or letters</translation>
    </message>
    <message>
        <source>提取以下关键词附近的数字</source>
        <translation>Take the digits near these keywords</translation>
    </message>
    <message>
        <source>提示：多个关键字之间用英文逗号“,”隔开</source>
        <translation>Separate keywords with a comma “,”</translation>
    </message>
    <message>
        <source>提取关键词</source>
        <translation>Extraction keywords</translation>
    </message>
    <message>
        <source>请输入提取关键词</source>
        <translation>Enter the extraction keywords</translation>
    </message>
    <message>
        <source>收到验证码时</source>
        <translation>When a code arrives</translation>
    </message>
    <message>
        <source>收到验证码时提醒</source>
        <translation>Notify me when a code arrives</translation>
    </message>
    <message>
        <source>收到验证码时自动复制</source>
        <translation>Copy each new code at once</translation>
    </message>
    <message>
        <source>测试设置</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>保  存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>关  闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>关键词不能为空！</source>
        <translation>The keywords must not be empty!</translation>
    </message>
    <message>
        <source>提取以下关键词附近的数字或字母</source>
        <translation>Take the digits or letters near these keywords</translation>
    </message>
</context>
<context>
    <name>Tfmsmstest</name>
    <message>
        <source>验证码提取测试</source>
        <translation>Code extraction test</translation>
    </message>
    <message>
        <source>短信内容：</source>
        <translation>SMS text:</translation>
    </message>
    <message>
        <source>短信内容</source>
        <translation>SMS text</translation>
    </message>
    <message>
        <source>测试设置</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>提取结果：未知</source>
        <translation>Result: unknown</translation>
    </message>
    <message>
        <source>关    闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>提取结果：未提取到验证码</source>
        <translation>Result: no code found</translation>
    </message>
    <message>
        <source>提取结果：%1（含字母）</source>
        <translation>Result: %1 (with letters)</translation>
    </message>
    <message>
        <source>提取结果：%1</source>
        <translation>Result: %1</translation>
    </message>
</context>
<context>
    <name>Tfmupwin</name>
    <message>
        <source>程序正在升级...</source>
        <translation>Updating the program...</translation>
    </message>
    <message>
        <source>正在升级中，请稍后...</source>
        <translation>Updating, please wait...</translation>
    </message>
</context>
<context>
    <name>Tfmwait</name>
    <message>
        <source>请稍候</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>正在处理，请稍后...</source>
        <translation>Working, please wait...</translation>
    </message>
    <message>
        <source>[取消]</source>
        <translation>[Cancel]</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消（Esc）</source>
        <translation>Cancel (Esc)</translation>
    </message>
    <message>
        <source>%1，请稍后...</source>
        <translation>%1...</translation>
    </message>
    <message>
        <source>操作已取消!!</source>
        <translation>Cancelled!!</translation>
    </message>
</context>
<context>
    <name>Tframemob</name>
    <message>
        <source>手机号：</source>
        <translation>Number:</translation>
    </message>
    <message>
        <source>号码</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>释放号码</source>
        <translation>Release</translation>
    </message>
    <message>
        <source>加入黑名单</source>
        <translation>Blacklist</translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation>Get code</translation>
    </message>
    <message>
        <source>接收号码：</source>
        <translation>To number:</translation>
    </message>
    <message>
        <source>接收号码</source>
        <translation>Recipient number</translation>
    </message>
    <message>
        <source>短信内容：</source>
        <translation>SMS text:</translation>
    </message>
    <message>
        <source>发送内容</source>
        <translation>Text to send</translation>
    </message>
    <message>
        <source>输入要发送的短信内容</source>
        <translation>Type the SMS to send</translation>
    </message>
    <message>
        <source>发送短信</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>验证码：</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>本号码剩余的获取时间</source>
        <translation>Time left for this number</translation>
    </message>
    <message>
        <source>短信内容</source>
        <translation>SMS text</translation>
    </message>
    <message>
        <source>点击复制</source>
        <translation>Click to copy</translation>
    </message>
    <message>
        <source>%1 验证码已复制</source>
        <translation>Code %1 copied</translation>
    </message>
    <message>
        <source>正在获取验证码，请稍后...</source>
        <translation>Waiting for the code, please wait...</translation>
    </message>
    <message>
        <source>没有打开自动提取验证码，可在“参数设置”中进行设置</source>
        <translation>Automatic code extraction is off; turn it on in “Settings”</translation>
    </message>
    <message>
        <source>点击此处即可复制“号码”</source>
        <translation>Click here to copy the “number”</translation>
    </message>
    <message>
        <source>剩余 %1:%2</source>
        <translation>%1:%2 left</translation>
    </message>
    <message>
        <source>第%1次获取中</source>
        <translation>Poll %1</translation>
    </message>
    <message>
        <source>任务已结束</source>
        <translation>Task ended</translation>
    </message>
    <message>
        <source>已获取</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>此短信的验证码含有字母（“参数设置”中验证码类型可选“数字或字母”）
点击复制</source>
        <translation>This SMS&apos;s code has letters (choose “Digits or letters” as the code type in “Settings”)
Click to copy</translation>
    </message>
    <message>
        <source>验证码 %1</source>
        <translation>Code %1</translation>
    </message>
    <message>
        <source>短信内容已复制</source>
        <translation>SMS text copied</translation>
    </message>
    <message>
        <source>点击此处可复制“短信内容”</source>
        <translation>Click here to copy the “SMS text”</translation>
    </message>
    <message>
        <source>%1 号码已复制</source>
        <translation>Number %1 copied</translation>
    </message>
    <message>
        <source>点击此处可直接复制“验证码”</source>
        <translation>Click here to copy the “code”</translation>
    </message>
    <message>
        <source>还没有短信内容，无法复制</source>
        <translation>No SMS yet, nothing to copy</translation>
    </message>
    <message>
        <source>暂无验证码可复制</source>
        <translation>No code to copy yet</translation>
    </message>
    <message>
        <source>还没输入短信内容！</source>
        <translation>Type the SMS text first!</translation>
    </message>
    <message>
        <source>发送中...</source>
        <translation>Sending...</translation>
    </message>
    <message>
        <source>发送中(%1)...</source>
        <translation>Sending (%1)...</translation>
    </message>
    <message>
        <source>短信提交成功,正在检测发送状态！</source>
        <translation>SMS submitted, checking its delivery!</translation>
    </message>
    <message>
        <source>发送成功</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>发送失败！</source>
        <translation>Sending failed!</translation>
    </message>
    <message>
        <source>短信提交失败：%1</source>
        <translation>The SMS was not accepted: %1</translation>
    </message>
    <message>
        <source>验证码</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>短信内容滚动条</source>
        <translation>SMS text scroll bar</translation>
    </message>
    <message>
        <source>号码 %1 的任务已结束，未收到短信</source>
        <translation>The task of number %1 has ended without an SMS</translation>
    </message>
    <message>
        <source>号码 %1 收到短信</source>
        <translation>Number %1 received an SMS</translation>
    </message>
    <message>
        <source>号码 %1 收到验证码 %2</source>
        <translation>Number %1 received the code %2</translation>
    </message>
</context>
<context>
    <name>Tframepro</name>
    <message>
        <source>搜索关键词：</source>
        <translation>Keyword:</translation>
    </message>
    <message>
        <source>搜索项目关键词</source>
        <translation>Project search keyword</translation>
    </message>
    <message>
        <source>请输入搜索关键词</source>
        <translation>Enter a keyword</translation>
    </message>
    <message>
        <source>项目类型</source>
        <translation>Project type</translation>
    </message>
    <message>
        <source>--项目类型--</source>
        <translation>--Project type--</translation>
    </message>
    <message>
        <source>收短信</source>
        <translation>Receive SMS</translation>
    </message>
    <message>
        <source>发短信</source>
        <translation>Send SMS</translation>
    </message>
    <message>
        <source>收发短信</source>
        <translation>Receive and send SMS</translation>
    </message>
    <message>
        <source>搜    索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>收藏类型：</source>
        <translation>Favourites:</translation>
    </message>
    <message>
        <source>收藏状态</source>
        <translation>Favourite state</translation>
    </message>
    <message>
        <source>-所有项目--</source>
        <translation>-All projects--</translation>
    </message>
    <message>
        <source>已收藏</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>项目列表</source>
        <translation>Projects</translation>
    </message>
    <message>
        <source>项目ID</source>
        <translation>Project ID</translation>
    </message>
    <message>
        <source>项目名</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>单价(元)</source>
        <translation>Price (yuan)</translation>
    </message>
    <message>
        <source>项目地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>收藏项目</source>
        <translation>Add to favourites</translation>
    </message>
    <message>
        <source>取消收藏</source>
        <translation>Remove favourite</translation>
    </message>
    <message>
        <source>总页数</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>首页</source>
        <translation>First</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>尾页</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>未收藏</source>
        <translation>Not favourite</translation>
    </message>
    <message>
        <source>还没有收藏项目，点击“搜索”查看全部项目</source>
        <translation>No favourite projects yet. Click “Search” to see all projects</translation>
    </message>
    <message>
        <source>正在获取项目列表</source>
        <translation>Getting the project list</translation>
    </message>
    <message>
        <source>正在获取已收藏项目</source>
        <translation>Getting the favourite projects</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>审核中</source>
        <translation>Under review</translation>
    </message>
    <message>
        <source>页数 %1/%2 共%3条记录</source>
        <translation>Page %1/%2, %3 records</translation>
    </message>
    <message>
        <source>确定要收藏选定的项目吗？</source>
        <translation>Add the selected projects to the favourites?</translation>
    </message>
    <message>
        <source>确定要取消收藏选定的项目吗？</source>
        <translation>Remove the selected projects from the favourites?</translation>
    </message>
    <message>
        <source>收藏失败</source>
        <translation>Adding the favourites failed</translation>
    </message>
    <message>
        <source>取消收藏失败</source>
        <translation>Removing the favourites failed</translation>
    </message>
    <message>
        <source>收藏成功</source>
        <translation>Favourites added</translation>
    </message>
    <message>
        <source>取消收藏成功</source>
        <translation>Favourites removed</translation>
    </message>
</context>
<context>
    <name>Tfrmcode</name>
    <message>
        <source>项目：</source>
        <translation>Project:</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>搜索项目关键词</source>
        <translation>Project search keyword</translation>
    </message>
    <message>
        <source>搜   索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>打开注册页面</source>
        <translation>Open the sign-up page</translation>
    </message>
    <message>
        <source>同一项目同一号码接收多条短信</source>
        <translation>Several SMS per number</translation>
    </message>
    <message>
        <source>获取数量：</source>
        <translation>Count:</translation>
    </message>
    <message>
        <source>获取数量</source>
        <translation>How many numbers</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Qty</translation>
    </message>
    <message>
        <source>调整获取数量</source>
        <translation>Change the count</translation>
    </message>
    <message>
        <source>运营商：</source>
        <translation>Carrier:</translation>
    </message>
    <message>
        <source>运营商</source>
        <translation>Carrier</translation>
    </message>
    <message>
        <source>不限</source>
        <translation>Any</translation>
    </message>
    <message>
        <source>电信</source>
        <translation>China Telecom</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>China Mobile</translation>
    </message>
    <message>
        <source>联通</source>
        <translation>China Unicom</translation>
    </message>
    <message>
        <source>170虚拟运营商</source>
        <translation>170 virtual carriers</translation>
    </message>
    <message>
        <source>获取号码</source>
        <translation>Get numbers</translation>
    </message>
    <message>
        <source>释放所有</source>
        <translation>Release all</translation>
    </message>
    <message>
        <source>指定号码</source>
        <translation>Specific number</translation>
    </message>
    <message>
        <source>任务列表</source>
        <translation>Tasks</translation>
    </message>
    <message>
        <source>项目提示</source>
        <translation>Project details</translation>
    </message>
    <message>
        <source>获取号码（%1）</source>
        <translation>Get numbers (%1)</translation>
    </message>
    <message>
        <source>释放所有号码（%1）</source>
        <translation>Release all numbers (%1)</translation>
    </message>
    <message>
        <source>共有%1个项目</source>
        <translation>%1 projects</translation>
    </message>
    <message>
        <source>暂无记录</source>
        <translation>No projects</translation>
    </message>
    <message>
        <source>收藏的项目中没有“%1”，是否在全部项目中搜索？</source>
        <translation>No favourite project matches “%1”. Search all projects?</translation>
    </message>
    <message>
        <source>没有相关的项目，是否立即添加一个项目？</source>
        <translation>No matching project. Add a project now?</translation>
    </message>
    <message>
        <source>项目ID：%1
项目名称 :%2
项目单价 :%3
项目说明 :%4
</source>
        <translation>Project ID: %1
Project: %2
Price: %3
About: %4
</translation>
    </message>
    <message>
        <source>还没有选择项目，请选择项目后再继续操作！</source>
        <translation>No project chosen yet. Choose a project first!</translation>
    </message>
    <message>
        <source>项目不存在，请重新选择！</source>
        <translation>The project does not exist; please choose again!</translation>
    </message>
    <message>
        <source>已占用%1个号码，最多还可获取%2个，本次获取%2个</source>
        <translation>%1 numbers held: %2 more may be taken, so %2 are requested</translation>
    </message>
    <message>
        <source>已达到最大号码获取数（%1个）：本页只有%2个号码，其余的可能来自上次登录或其他客户端。
是否释放所有号码（释放所有）？</source>
        <translation>The most numbers allowed (%1) are held: this page shows only %2, the others may be from an earlier sign-in or another client.
Release all numbers (Release all)?</translation>
    </message>
    <message>
        <source>释放号码会同时停止任务，是否释放所有号码？</source>
        <translation>Releasing numbers also stops their tasks. Release all numbers?</translation>
    </message>
    <message>
        <source>已存在相同项目号码,请更换号码或项目！</source>
        <translation>This number already runs for this project; choose another number or project!</translation>
    </message>
    <message>
        <source>正在释放所有号码…</source>
        <translation>Releasing all numbers…</translation>
    </message>
    <message>
        <source>正在释放号码 %1…</source>
        <translation>Releasing number %1…</translation>
    </message>
    <message>
        <source>正在将号码 %1 加入黑名单…</source>
        <translation>Blacklisting number %1…</translation>
    </message>
    <message>
        <source>所有号码</source>
        <translation>All numbers</translation>
    </message>
    <message>
        <source>号码 %1</source>
        <translation>Number %1</translation>
    </message>
    <message>
        <source>%1 释放失败</source>
        <translation>%1 not released</translation>
    </message>
    <message>
        <source>%1 释放失败：%2</source>
        <translation>%1 not released: %2</translation>
    </message>
    <message>
        <source>号码释放发生了错误！</source>
        <translation>Releasing the numbers failed!</translation>
    </message>
    <message>
        <source>%1 已释放</source>
        <translation>%1 released</translation>
    </message>
    <message>
        <source>号码释放成功！</source>
        <translation>Numbers released!</translation>
    </message>
    <message>
        <source>号码 %1 加入黑名单失败</source>
        <translation>Number %1 not blacklisted</translation>
    </message>
    <message>
        <source>号码 %1 加入黑名单失败：%2</source>
        <translation>Number %1 not blacklisted: %2</translation>
    </message>
    <message>
        <source>加黑号码失败</source>
        <translation>Blacklisting failed</translation>
    </message>
    <message>
        <source>号码 %1 已加入黑名单</source>
        <translation>Number %1 blacklisted</translation>
    </message>
    <message>
        <source>加黑%1个号码成功</source>
        <translation>%1 numbers blacklisted</translation>
    </message>
    <message>
        <source>获取号码发生了错误：%1</source>
        <translation>Getting numbers failed: %1</translation>
    </message>
    <message>
        <source>所有号码释放失败，号码仍在本页</source>
        <translation>Releasing all numbers failed; the numbers stay on this page</translation>
    </message>
    <message>
        <source>所有号码释放失败：%1，号码仍在本页</source>
        <translation>Releasing all numbers failed: %1; the numbers stay on this page</translation>
    </message>
</context>
<context>
    <name>WebPanel</name>
    <message>
        <source>正在打开信息页……</source>
        <translation>Opening the information page……</translation>
    </message>
    <message>
        <source>信息页暂时无法打开，请稍后再试。</source>
        <translation>The information page cannot be opened now; please try again later.</translation>
    </message>
    <message>
        <source>平台公告</source>
        <translation>Platform notice</translation>
    </message>
</context>
</TS>
