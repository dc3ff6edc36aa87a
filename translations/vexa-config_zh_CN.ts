<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Application</name>
    <message>
        <source>Vexa keyboard configurator</source>
        <translation>Vexa 键盘配置程序</translation>
    </message>
    <message>
        <source>The Vexa keyboard configurator cannot start: %1.
It keeps a lock file in the runtime folder (XDG_RUNTIME_DIR) so that only one copy runs.</source>
        <translation>Vexa 键盘配置程序无法启动：%1。
程序在运行时文件夹（XDG_RUNTIME_DIR）中保留一个锁文件，以保证只运行一个副本。</translation>
    </message>
    <message>
        <source>The Vexa keyboard configurator cannot start: its skin %1 cannot be read.</source>
        <translation>Vexa 键盘配置程序无法启动：无法读取皮肤文件 %1。</translation>
    </message>
    <message>
        <source>The Vexa keyboard configurator is running already but did not answer the request to show its window. If it does not come back, end it (for example with &quot;pkill vexa-config&quot;) and start it again.</source>
        <translation>Vexa 键盘配置程序已在运行，但没有响应显示其窗口的请求。如果窗口没有出现，请结束该程序（例如使用 &quot;pkill vexa-config&quot;）后重新启动。</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1：%2
请运行“%1 --help”了解更多信息。
</translation>
    </message>
    <message>
        <source>Shows this help and exits.</source>
        <translation>显示此帮助并退出。</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version and exits.</source>
        <translation>显示程序的版本并退出。</translation>
    </message>
    <message>
        <source>Configures the Vexa gaming keyboard: macros, key bindings and lighting.
Without options it opens the configuration window.</source>
        <translation>配置 Vexa 游戏键盘：宏、按键绑定和灯光。
不带选项运行时打开配置窗口。</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;.</source>
        <translation>多余的参数“%1”。</translation>
    </message>
</context>
<context>
    <name>FileDialogs</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 已存在。
要替换它吗？</translation>
    </message>
</context>
<context>
    <name>MacroEditor</name>
    <message>
        <source>Macro File</source>
        <translation>宏文件</translation>
    </message>
</context>
<context>
    <name>MacroLibrary</name>
    <message>
        <source>Choose a macro</source>
        <translation>请选择宏</translation>
    </message>
    <message>
        <source>Enter a name for the macro below, then press the + key to add it</source>
        <translation>请在下方为宏输入一个名字，再按+号键添加宏</translation>
    </message>
    <message>
        <source>The macro name cannot be used as a file name (it may not contain / or \); please choose another name</source>
        <translation>宏名称不能用作文件名（不能含有 / 或 \ 等字符），请换一个名字</translation>
    </message>
    <message>
        <source>The macro name is too long; please choose a shorter name</source>
        <translation>宏名称太长，请换一个短一些的名字</translation>
    </message>
</context>
<context>
    <name>ProfileTransfer</name>
    <message>
        <source>Profile File</source>
        <translation>配置文件</translation>
    </message>
</context>
<context>
    <name>vexa::ActiveWindowWatcher</name>
    <message>
        <source>This desktop does not tell other programs which window is in front, so the profile cannot follow the application; choose it by hand.</source>
        <translation>此桌面不告知其他程序哪个窗口在最前，配置文件无法跟随应用程序切换；请手动选择。</translation>
    </message>
</context>
<context>
    <name>vexa::ProfileSwitcher</name>
    <message>
        <source>There is no system tray on this desktop: closing the window ends the program.</source>
        <translation>此桌面没有系统托盘：关闭窗口将结束程序。</translation>
    </message>
    <message>
        <source>&amp;Type a name…</source>
        <translation>输入名称(&amp;T)…</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>应用程序</translation>
    </message>
    <message>
        <source>The application&apos;s name (its window class or program file):</source>
        <translation>应用程序的名称（其窗口类或程序文件）：</translation>
    </message>
    <message>
        <source>&amp;No application</source>
        <translation>不绑定应用程序(&amp;N)</translation>
    </message>
    <message>
        <source>No application</source>
        <translation>未绑定应用程序</translation>
    </message>
    <message>
        <source>The application that brings this profile to the keyboard when its window comes to the front.</source>
        <translation>当该应用程序的窗口来到最前时，键盘切换到此配置文件。</translation>
    </message>
</context>
<context>
    <name>vexa::ProfileTray</name>
    <message>
        <source>Vexa keyboard</source>
        <translation>Vexa 键盘</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>配置文件 %1</translation>
    </message>
    <message>
        <source>Show window</source>
        <translation>显示窗口</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
</context>
</TS>
