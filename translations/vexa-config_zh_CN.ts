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
    <message>
        <source>On this Wayland desktop the recorder cannot hear the keys and clicks you make in other windows: Wayland tells them to no other program, and the input devices they come from are not readable for you. To record, enable the udev rule /usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules (see vexa-config(1)) and log in again, or run the program in an X11 session.</source>
        <translation>在此 Wayland 桌面上，录制器听不到您在其他窗口中的按键和点击：Wayland 不把它们告诉其他程序，而它们所来自的输入设备您无权读取。要录制，请启用 udev 规则 /usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules（见 vexa-config(1)）并重新登录，或在 X11 会话中运行本程序。</translation>
    </message>
    <message>
        <source>No macro was added; the editor keeps the macro it shows.</source>
        <translation>没有添加宏；编辑器仍显示原来的宏。</translation>
    </message>
    <message>
        <source>The macro was not exported.</source>
        <translation>宏没有导出。</translation>
    </message>
    <message>
        <source>No macro was imported.</source>
        <translation>没有导入宏。</translation>
    </message>
    <message>
        <source>a macro file</source>
        <translation>宏文件</translation>
    </message>
    <message>
        <source>The macro stays in the editor as it is, and its file keeps what it held before.</source>
        <translation>宏按原样留在编辑器中，宏文件保持原来的内容。</translation>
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
        <source>The macro name is too long; please choose a shorter name</source>
        <translation>宏名称太长，请换一个短一些的名字</translation>
    </message>
    <message>
        <source>The macro name cannot be used as a file name: it may not contain / or \ or control characters; please choose another name</source>
        <translation>宏名称不能用作文件名：不能含有 /、\ 或控制字符，请换一个名字</translation>
    </message>
    <message>
        <source>The names . and .. stand for folders and cannot name a macro file; please choose another name</source>
        <translation>名称 . 和 .. 代表文件夹，不能用作宏文件名，请换一个名字</translation>
    </message>
    <message>
        <source>A macro name may not contain &quot;.ini&quot;: the macro&apos;s file would be listed under another name; please choose another name</source>
        <translation>宏名称不能含有“.ini”：否则宏文件会以另一个名字列出，请换一个名字</translation>
    </message>
</context>
<context>
    <name>ProfileTransfer</name>
    <message>
        <source>Profile File</source>
        <translation>配置文件</translation>
    </message>
    <message>
        <source>The profile was not exported.</source>
        <translation>配置文件没有导出。</translation>
    </message>
    <message>
        <source>a profile file</source>
        <translation>配置文件</translation>
    </message>
    <message>
        <source>The profile in the window is as it was.</source>
        <translation>窗口中的配置保持不变。</translation>
    </message>
</context>
<context>
    <name>vexa::ActiveWindowWatcher</name>
    <message>
        <source>This desktop does not tell other programs which window is in front, so the profile cannot follow the application; choose it by hand.</source>
        <translation>此桌面不告知其他程序哪个窗口在最前，配置文件无法跟随应用程序切换；请手动选择。</translation>
    </message>
    <message>
        <source>the X server&apos;s active window</source>
        <translation>X 服务器的活动窗口</translation>
    </message>
</context>
<context>
    <name>vexa::GnomeFocusSource</name>
    <message>
        <source>the GNOME Shell extension %1</source>
        <translation>GNOME Shell 扩展 %1</translation>
    </message>
    <message>
        <source>GNOME Shell did not enable the extension: %1</source>
        <translation>GNOME Shell 未能启用该扩展：%1</translation>
    </message>
    <message>
        <source>GNOME Shell refused to enable the extension %1.</source>
        <translation>GNOME Shell 拒绝启用扩展 %1。</translation>
    </message>
    <message>
        <source>GNOME Shell tells other programs which window is in front only through the extension %1, which is turned off: turn it on from the application menu to let the profile follow the application.</source>
        <translation>GNOME Shell 只通过扩展 %1 告诉其他程序哪个窗口在最前，而该扩展已关闭：请在应用程序菜单中将其打开，配置文件即可跟随应用程序切换。</translation>
    </message>
    <message>
        <source>The GNOME Shell extension %1 was installed after you logged in: GNOME Shell loads it at your next login. Until then choose the profile by hand.</source>
        <translation>GNOME Shell 扩展 %1 是在您登录之后安装的：GNOME Shell 会在您下次登录时加载它。在此之前请手动选择配置文件。</translation>
    </message>
    <message>
        <source>GNOME Shell tells other programs which window is in front only through the extension %1, which is not installed; choose the profile by hand.</source>
        <translation>GNOME Shell 只通过扩展 %1 告诉其他程序哪个窗口在最前，而该扩展未安装；请手动选择配置文件。</translation>
    </message>
</context>
<context>
    <name>vexa::KWinFocusSource</name>
    <message>
        <source>KWin cannot report the window in front to this program: %1</source>
        <translation>KWin 无法向本程序报告最前面的窗口：%1</translation>
    </message>
    <message>
        <source>KWin has left the session; the profile follows the application again once it is back.</source>
        <translation>KWin 已离开会话；它恢复后，配置文件将再次跟随应用程序切换。</translation>
    </message>
    <message>
        <source>a KWin script (KDE Plasma)</source>
        <translation>KWin 脚本（KDE Plasma）</translation>
    </message>
    <message>
        <source>The KWin script is missing from this program.</source>
        <translation>本程序中缺少 KWin 脚本。</translation>
    </message>
    <message>
        <source>The KWin script could not be written to %1: %2</source>
        <translation>无法将 KWin 脚本写入 %1：%2</translation>
    </message>
    <message>
        <source>KWin did not load the script that reports the window in front: %1</source>
        <translation>KWin 未加载报告最前面窗口的脚本：%1</translation>
    </message>
    <message>
        <source>it refused it</source>
        <translation>它拒绝了该脚本</translation>
    </message>
    <message>
        <source>KWin did not run the script that reports the window in front: %1</source>
        <translation>KWin 未运行报告最前面窗口的脚本：%1</translation>
    </message>
</context>
<context>
    <name>vexa::FileAlerts</name>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是普通文件</translation>
    </message>
    <message>
        <source>it is larger than %1 MB, far more than any file of the program holds</source>
        <translation>它大于 %1 MB，远超本程序任何文件的大小</translation>
    </message>
    <message>
        <source>it does not hold what the program expects there</source>
        <translation>其中没有程序所需的内容</translation>
    </message>
    <message>
        <source>a name or value cannot be written into it</source>
        <translation>有名称或数值无法写入其中</translation>
    </message>
    <message>
        <source>Cannot save %1: %2.</source>
        <translation>无法保存 %1：%2。</translation>
    </message>
    <message>
        <source>it is not %1</source>
        <translation>它不是%1</translation>
    </message>
    <message>
        <source>Cannot open %1: %2.</source>
        <translation>无法打开 %1：%2。</translation>
    </message>
    <message>
        <source>Cannot read %1: %2.</source>
        <translation>无法读取 %1：%2。</translation>
    </message>
    <message>
        <source>The program starts from the default settings and leaves the file as it is: nothing is saved into it while the program runs, and you are asked before it is replaced when you close the window.</source>
        <translation>程序以默认设置启动，并保持该文件不变：程序运行期间不会向其中保存任何内容，关闭窗口时会先询问您是否替换它。</translation>
    </message>
    <message>
        <source>If you quit now, the changes not saved yet are lost. Stay to make room or mend the folder, then close the window again.</source>
        <translation>现在退出将丢失尚未保存的更改。请留下腾出空间或修复文件夹，然后再次关闭窗口。</translation>
    </message>
    <message>
        <source>%1 could not be read when the program started (%2), so your settings were not saved into it.</source>
        <translation>程序启动时无法读取 %1（%2），因此您的设置没有保存到其中。</translation>
    </message>
    <message>
        <source>Replace it with the settings of this window (what it holds now is lost), or quit and keep it as it is?</source>
        <translation>要用本窗口的设置替换它（其现有内容将丢失），还是退出并保持它不变？</translation>
    </message>
    <message>
        <source>&amp;Quit Anyway</source>
        <translation>仍然退出(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Stay</source>
        <translation>留下(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Replace It</source>
        <translation>替换(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Quit and Keep It</source>
        <translation>退出并保留(&amp;Q)</translation>
    </message>
</context>
<context>
    <name>vexa::MainWindow</name>
    <message>
        <source>Your changes stay in the window, and the file keeps what it held before.</source>
        <translation>您的更改保留在窗口中，文件保持原来的内容。</translation>
    </message>
    <message>
        <source>No web browser could open the maker&apos;s website, whose address is:</source>
        <translation>没有网页浏览器能打开厂商网站，其地址是：</translation>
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
    <message>
        <source>“%1” was bound to profile %2. It now brings profile %3, and profile %2 is bound to no application.</source>
        <translation>“%1”原先绑定到配置文件 %2。现在它切换到配置文件 %3，配置文件 %2 不再绑定任何应用程序。</translation>
    </message>
    <message>
        <source>&amp;Follow the window in front (turn on the GNOME Shell extension)</source>
        <translation>跟随最前面的窗口（打开 GNOME Shell 扩展）(&amp;F)</translation>
    </message>
    <message>
        <source>The window in front is known through %1.</source>
        <translation>通过%1得知最前面的窗口。</translation>
    </message>
    <message>
        <source>&amp;Why the profile does not follow the window in front…</source>
        <translation>配置文件为何不跟随最前面的窗口(&amp;W)…</translation>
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
<context>
    <name>vexa::WlrootsFocusSource</name>
    <message>
        <source>the compositor&apos;s list of windows (wlroots)</source>
        <translation>合成器的窗口列表（wlroots）</translation>
    </message>
    <message>
        <source>The compositor closed the connection that told which window is in front (%1); the profile no longer follows the application until the program starts again.</source>
        <translation>合成器关闭了告知最前面窗口的连接（%1）；在程序重新启动之前，配置文件不再跟随应用程序切换。</translation>
    </message>
</context>
</TS>
