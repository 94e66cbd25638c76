<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>GuideBubble</name>
    <message>
        <source>点击或按 Esc 关闭</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>时间,账号,项目,号码,验证码,短信,短信时间,结果,发往,发送状态<byte value="xd"/>
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未完成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已收到验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已释放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已加黑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已超时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已移除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已发送</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送中</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>打开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开浏览器，请复制下面的网址，在浏览器中打开：
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Protocol</name>
    <message>
        <source>用户已被锁定！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数错误！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录错误！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收发短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知类型</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceReach</name>
    <message>
        <source>无法连接服务器，正在重试…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法连接服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器没有应答</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器证书无效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器出错（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器的应答无法识别</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络错误</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFrmGetOne</name>
    <message>
        <source>获取指定号码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入指定的手机号码：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指定的手机号码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确  定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取  消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>号码不正确!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THistoryStore</name>
    <message>
        <source>历史记录文件是一个链接，已移到 %1，重新开始记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>历史记录已关闭：无法打开 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>历史记录文件已损坏，已移到 %1，重新开始记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>历史记录已关闭：无法使用 %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THttpPipeline</name>
    <message>
        <source>登录错误：用户名或密码不正确！</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tfmhistory</name>
    <message>
        <source>历史记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索项目、号码、验证码或短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日期</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开始日期</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>至</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>结束日期</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>账号：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>账号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>点击号码或验证码即可复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>号码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>结果</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部账号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发往 %1：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>共%1条，点击号码或验证码即可复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>显示最新%1条（导出包含全部），点击号码或验证码即可复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 号码已复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 验证码已复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>历史记录.csv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已导出%1条记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tfmkelomain</name>
    <message>
        <source>Kelo验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>页面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目管理</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>窗口置顶</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户(&amp;U)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>界面语言(&amp;L)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>资金记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>短信记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>帐号管理</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>历史记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭程序</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>在线充值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>官方网站</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>跟随系统</source>
        <comment>the language of the desktop&apos;s locale</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关于</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API接口</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>联系我们</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>等级积分</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>显示主界面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>退出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录失败：无法连接服务器 %1
请检查网络，或服务是否在运行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录失败：服务器没有应答，请稍后再试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录失败：服务器证书无效 %1
请检查服务器地址，或在 client.cfg 中用 cafile 指定证书颁发机构</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录失败：服务器的应答无法识别（可能被网络代理或认证页面拦截）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录失败：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录失败！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录失败：服务器回答“%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelo平台客户端</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本软件禁止用于任何违法犯罪活动，请勿侵害他人利益，否则与软件提供方无关。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>历史记录已关闭：无法写入 history.db</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
版本 V%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
服务器 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置文件无法读取，本次使用默认设置，设置不会保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有可用的系统密钥环，记住的密码以较弱的加密保存在 client.cfg 中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置文件无法写入，本次的设置不会保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上次还有%1个号码未完成，是否恢复？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收到验证码 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1  %2  验证码：%3</source>
        <extracomment>project, number, code</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1个验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 用户登录</source>
        <extracomment>the login window&apos;s title after the program&apos;s name</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接未加密</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码以明文传送。在 client.cfg 的 hosts 中把服务器地址写成 https://主机名 可加密连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取用户信息发送了错误，请重新登录！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 已登录  |  余额：%2  |  已占用号码：%3/%4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器证书无效：证书不属于这个地址 %1
请检查 client.cfg 中 hosts 的服务器地址是否与证书上的名称一致</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器证书无效：证书已过期或尚未生效 %1
请检查本机的日期和时间，或请服务器管理员更换证书</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器证书无效：证书的颁发机构不受信任 %1
自建的服务请在 client.cfg 中用 cafile 指定证书颁发机构</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不自动升级：本程序已安装在系统中，由软件包管理器升级</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法自动升级：没有发布者公钥</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法自动升级：程序目录不可写</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要退出%1吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>界面语言将在程序下次启动时更改</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法自动升级：磁盘空间不足或无法写入，稍后再试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发现新版本，自动升级失败！请前往官网下载最新版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新版本已就绪，号码任务结束后自动升级</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>立即升级</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法自动升级：升级程序无法启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>程序仍在后台运行，点击托盘图标可打开主窗口；在托盘菜单中选择“退出”可结束程序</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tfmlogin</name>
    <message>
        <source>Kelo验证码平台  用户登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密    码：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入用户名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入用户密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>记住密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>马上登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>马上注册</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在获取服务器信息,请稍后...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录中...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名不能为空！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户密码不能为空！</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tfmpara</name>
    <message>
        <source>参数设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动获取验证码间隔时间：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动获取验证码间隔时间（秒）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>调整间隔时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(秒)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提取验证码设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动提取验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证码类型：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>仅数字</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数字或字母</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提取以下关键词附近的数字</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示：多个关键字之间用英文逗号“,”隔开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提取关键词</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入提取关键词</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收到验证码时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收到验证码时提醒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收到验证码时自动复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>测试设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保  存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关  闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关键词不能为空！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提取以下关键词附近的数字或字母</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tfmsmstest</name>
    <message>
        <source>验证码提取测试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>短信内容：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>短信内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>【测试短信】336054（注册验证码），请在20分钟内
完成注册。如非本人操作，请忽略。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>测试设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提取结果：未知</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关    闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提取结果：未提取到验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提取结果：%1（含字母）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提取结果：%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tfmupwin</name>
    <message>
        <source>程序正在升级...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在升级中，请稍后...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tfmwait</name>
    <message>
        <source>请稍候</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在处理，请稍后...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[取消]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消（Esc）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1，请稍后...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>操作已取消!!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tframemob</name>
    <message>
        <source>手机号：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>号码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>释放号码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加入黑名单</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接收号码：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接收号码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>短信内容：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入要发送的短信内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证码：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本号码剩余的获取时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>短信内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>点击复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 验证码已复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在获取验证码，请稍后...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有打开自动提取验证码，可在“参数设置”中进行设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>点击此处即可复制“号码”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>剩余 %1:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>第%1次获取中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>任务已结束</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已获取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此短信的验证码含有字母（“参数设置”中验证码类型可选“数字或字母”）
点击复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证码 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>短信内容已复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>点击此处可复制“短信内容”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 号码已复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>点击此处可直接复制“验证码”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>还没有短信内容，无法复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂无验证码可复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>还没输入短信内容！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送中...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送中(%1)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>短信提交成功,正在检测发送状态！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>短信提交失败！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送失败！</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tframepro</name>
    <message>
        <source>搜索关键词：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索项目关键词</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入搜索关键词</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目类型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--项目类型--</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收发短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜    索</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收藏类型：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收藏状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-所有项目--</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已收藏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单价(元)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收藏项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消收藏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>总页数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>首页</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上一页</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下一页</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>尾页</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未收藏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>还没有收藏项目，点击“搜索”查看全部项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在获取项目列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在获取已收藏项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正常</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>审核中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>页数 %1/%2 共%3条记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要收藏选定的项目吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要取消收藏选定的项目吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收藏失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消收藏失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收藏成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消收藏成功</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tfrmcode</name>
    <message>
        <source>项目：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索项目关键词</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜   索</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开注册页面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同一项目同一号码接收多条短信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取数量：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取数量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>调整获取数量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运营商：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运营商</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不限</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>电信</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>移动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>联通</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>170虚拟运营商</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取号码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>释放所有</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指定号码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>任务列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取号码（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>释放所有号码（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>共有%1个项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂无记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收藏的项目中没有“%1”，是否在全部项目中搜索？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有相关的项目，是否立即添加一个项目？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目ID：%1
项目名称 :%2
项目单价 :%3
项目说明 :%4
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>还没有选择项目，请选择项目后再继续操作！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>项目不存在，请重新选择！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已占用%1个号码，最多还可获取%2个，本次获取%2个</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此项目系统暂时缺号，请联系客服或者稍后再试，系统不定时更新号码! </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指定的号码不存在于系统中！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指定的号码繁忙，请稍后再试！！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取号码发生了错误，请稍后再试！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已达到最大号码获取数，可点击“释放号码”按钮或等待任务结束后再获取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已达到最大号码获取数：此账号在服务器上占用了%1个号码，本页只有%2个。
其余的号码可能来自上次登录或其他客户端，是否释放所有号码（释放所有）？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>释放号码会同时停止任务，是否释放所有号码？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已存在相同项目号码,请更换号码或项目！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在释放所有号码…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在释放号码 %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在将号码 %1 加入黑名单…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>所有号码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>号码 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 释放失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 释放失败：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>号码释放发生了错误！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 已释放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>号码释放成功！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>号码 %1 加入黑名单失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>号码 %1 加入黑名单失败：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加黑号码失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>号码 %1 已加入黑名单</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加黑%1个号码成功</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WebPanel</name>
    <message>
        <source>正在打开信息页……</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>信息页暂时无法打开，请稍后再试。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
