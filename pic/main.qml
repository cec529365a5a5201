import QtQuick
import QtQuick.Shapes

// Main menu of Quorvane. Every button sends its command word to `host`; the
// mock-exam captions come from `paperTitles`. Laid out on a 1024×768 stage that
// scales with the window, over a background that always fills it.
Item {
    id: root
    width: 1024
    height: 768

    readonly property real s: Math.min(width / 1024, height / 768)
    readonly property string cjk: "AR PL UMing CN"
    readonly property string latin: "URW Gothic"
    readonly property color ink: "#eaf2fb"
    readonly property color muted: "#9db6cf"
    readonly property color teal: "#3cc9b9"
    readonly property color amber: "#f6b543"
    readonly property color sky: "#63aef2"
    readonly property color violet: "#a996f2"
    readonly property color coral: "#ff7d62"
    // What the footer explains: the hint of the button under the mouse or focus.
    property string hint: ""
    // Set by the program while nobody can see the menu (hidden, or under a modal
    // screen): every animation waits, so a covered menu draws nothing.
    property bool paused: false
    // Seconds of the opening. All ambient motion is computed from it; it slows to a stop,
    // and from then on the scene is still and draws only on hover and press.
    property real t: 0

    // -1 … 1, once every `period` seconds.
    function wave(period, phase) {
        return Math.sin(2 * Math.PI * t / period + phase)
    }
    // Stable pseudo-random numbers, so the scene looks the same on every start.
    function noise(i, k) {
        var x = Math.sin(i * 12.9898 + k * 78.233) * 43758.5453
        return x - Math.floor(x)
    }

    // Ends with the sheen past its bar and the emblem's pulse at its middle.
    NumberAnimation on t {
        to: 2.8
        duration: 3600
        easing.type: Easing.OutQuad
        paused: root.paused && running
    }

    // ---------- background ----------
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#0a1b31" }
            GradientStop { position: 0.45; color: "#0f3354" }
            GradientStop { position: 1.0; color: "#0a2036" }
        }
    }

    Glow { x: -260 * root.s; y: -300 * root.s; size: 900 * root.s; tint: "#2d7fc4"; strength: 0.45 }
    Glow { x: root.width - 520 * root.s; y: root.height - 460 * root.s; size: 860 * root.s; tint: root.teal; strength: 0.16 }

    // Large dashed dial in the corner, turning a little while the menu opens.
    Item {
        width: 760 * root.s
        height: width
        x: root.width - width * 0.62
        y: root.height - height * 0.55
        opacity: 0.10
        Ring { anchors.fill: parent; radius: width / 2 - 2; dash: [1, 6]; lineWidth: 3; tint: "white" }
        Ring { anchors.fill: parent; radius: width / 2 - 40 * root.s; lineWidth: 1; tint: "white" }
        Ring { anchors.fill: parent; radius: width / 2 - 90 * root.s; dash: [10, 8]; lineWidth: 2; tint: root.teal }
        rotation: root.t * 1.5
    }

    Repeater {
        model: 28
        Rectangle {
            readonly property real speed: 1 + Math.floor(root.noise(index, 1) * 3)
            readonly property real phase: (root.t / 60 * speed + root.noise(index, 2)) % 1
            width: (2 + root.noise(index, 4) * 3) * root.s
            height: width
            radius: width / 2
            color: index % 4 === 0 ? root.amber : "#cfe8ff"
            x: root.noise(index, 5) * root.width + Math.sin(phase * 6.283 * 2 + index) * 14 * root.s
            y: root.height * (1.02 - phase * 1.06)
            opacity: (0.25 + root.noise(index, 6) * 0.45) * Math.sin(phase * Math.PI)
        }
    }

    // ---------- stage ----------
    Item {
        id: stage
        width: 1024
        height: 768
        anchors.centerIn: parent
        scale: root.s

        Emblem { x: 40; y: 24 }

        Text {
            id: title
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            x: 190
            y: 30
            text: "Quorvane"
            color: root.ink
            font.family: root.latin
            font.pixelSize: 62
            font.weight: Font.DemiBold
            font.letterSpacing: 3
            style: Text.Raised
            styleColor: "#06121f"
        }
        Text {
            id: subtitle
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            x: 194
            y: 108
            text: "安全生产考试学习与模拟考试系统"
            color: "#cfe2f5"
            font.family: root.cjk
            font.pixelSize: 25
            font.letterSpacing: 3
        }
        Sheen { x: 194; y: 150; width: 430; height: 3 }

        Column {
            anchors.right: parent.right
            anchors.rightMargin: 44
            y: 44
            spacing: 14
            Text {
                objectName: "menuDate"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                anchors.right: parent.right
                // Set by the program from its clock, and again when the day changes.
                text: menuDate
                color: root.muted
                font.family: root.cjk
                font.pixelSize: 16
            }
            Rectangle {
                anchors.right: parent.right
                width: motto.implicitWidth + 32
                height: 34
                radius: 17
                color: Qt.rgba(0.96, 0.71, 0.26, 0.12)
                border.color: Qt.rgba(0.96, 0.71, 0.26, 0.55)
                Text {
                    id: motto
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    anchors.centerIn: parent
                    text: "安全第一 · 预防为主 · 综合治理"
                    color: "#ffd88c"
                    font.family: root.cjk
                    font.pixelSize: 16
                    font.letterSpacing: 1
                }
            }
        }

        Row {
            x: 40
            y: 190
            spacing: 18

            Card {
                order: 0
                title: "章节练习"
                tint: root.teal
                note: "按章节逐题练习，即练即判"
                icon: BookIcon { tint: root.teal }
                MenuButton { word: "lx";  caption: "法律法规练习"; glyph: "法"; hint: "逐章练习安全生产法律法规" }
                MenuButton { word: "lx2"; caption: "管理知识练习"; glyph: "管"; hint: "逐章练习安全生产管理知识" }
                MenuButton { word: "lx3"; caption: "技术基础练习"; glyph: "技"; hint: "逐章练习安全生产技术基础" }
                MenuButton { word: "lx4"; caption: "案例分析练习"; glyph: "案"; hint: "逐章练习安全生产事故案例分析" }
                MenuButton { word: "lx5"; caption: "专业实务练习"; glyph: "专"; hint: "逐章练习专业安全实务" }
                MenuButton { word: "review"; caption: "今日复习"; glyph: "复"; hint: "复习今天到期的错题" }
            }

            Card {
                order: 1
                title: "模拟考试"
                tint: root.amber
                note: "限时作答，交卷自动评分"
                icon: WatchIcon { tint: root.amber }
                Repeater {
                    model: ["mnks", "mnks2", "mnks3", "mnks4", "mnks5"]
                    MenuButton {
                        word: modelData
                        caption: paperTitles[index]
                        glyph: "一二三四五"[index]
                        hint: "开始模拟考试：" + caption
                    }
                }
            }

            Card {
                order: 2
                title: "学习管理"
                tint: root.sky
                icon: ChartIcon { tint: root.sky }
                MenuButton { word: "ksdg"; caption: "法规考点"; glyph: "点"; hint: "查看各部法规的考试要点" }
                MenuButton { word: "fg";   caption: "法规汇编"; glyph: "法"; hint: "查阅安全生产法律法规原文" }
                MenuButton { word: "szjh"; caption: "学习计划"; glyph: "计"; hint: "安排每天的学习计划" }
                MenuButton { word: "rz";   caption: "学习日志"; glyph: "志"; hint: "查看每天的学习记录" }
                MenuButton { word: "tj";   caption: "统计图表"; glyph: "图"; hint: "用图表查看学习进度与正确率" }
                MenuButton { word: "cj";   caption: "试卷档案"; glyph: "档"; hint: "查看历次模拟考试的试卷与成绩" }
            }

            Card {
                order: 3
                title: "设置与帮助"
                tint: root.violet
                icon: GearIcon { tint: root.violet }
                MenuButton { word: "szks";   caption: "考试设置"; glyph: "设"; hint: "调整模拟考试的相关设置" }
                MenuButton { word: "sztime"; caption: "答题时间"; glyph: "时"; hint: "设置答题的时间" }
                MenuButton { word: "music";  caption: "背景音乐"; glyph: "乐"; hint: "开启或关闭学习时的背景音乐" }
                MenuButton { word: "sj";     caption: "题库升级"; glyph: "升"; hint: "把题库升级到最新版本" }
                MenuButton { word: "backup"; caption: "数据备份"; glyph: "备"; hint: "备份学习记录，或从备份恢复" }
                MenuButton { word: "help";   caption: "帮助";     glyph: "助"; hint: "查看软件的使用说明" }
                MenuButton { word: "about";  caption: "关于";     glyph: "i";  hint: "软件版本与版权信息" }
            }
        }

        // Footer: what the highlighted button does, and the way out.
        Rectangle {
            x: 40
            y: 650
            width: 944
            height: 72
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.06)
            border.color: Qt.rgba(1, 1, 1, 0.10)

            Rectangle {
                id: infoDot
                x: 22
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                radius: 15
                color: "transparent"
                border.color: root.teal
                border.width: 2
                Text {
                    anchors.centerIn: parent
                    text: "i"
                    color: root.teal
                    font.family: "DejaVu Serif"
                    font.pixelSize: 18
                    font.bold: true
                }
            }
            Text {
                anchors.left: infoDot.right
                anchors.leftMargin: 14
                anchors.right: quit.left
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                objectName: "statusLine"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: root.hint !== "" ? root.hint : menuStatus
                elide: Text.ElideRight
                color: root.hint !== "" ? root.ink : root.muted
                font.family: root.cjk
                font.pixelSize: 19
            }
            MenuButton {
                id: quit
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 150
                word: "quit"
                caption: "退出"
                glyph: "退"
                tint: root.coral
                hint: "退出本系统"
            }
        }
    }

    // ---------- building blocks ----------

    // Soft round light: a radial gradient fading to nothing.
    component Glow: Shape {
        id: glow
        property real size: 600
        property color tint: "white"
        property real strength: 0.3
        width: size
        height: size
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: glow.size / 2; centerY: glow.size / 2
                focalX: centerX; focalY: centerY
                centerRadius: glow.size / 2
                GradientStop { position: 0.0; color: Qt.rgba(glow.tint.r, glow.tint.g, glow.tint.b, glow.strength) }
                GradientStop { position: 1.0; color: "transparent" }
            }
            PathAngleArc {
                centerX: glow.size / 2; centerY: glow.size / 2
                radiusX: glow.size / 2; radiusY: glow.size / 2
                sweepAngle: 360
            }
        }
    }

    // A circle outline centred in its item, solid or dashed.
    component Ring: Shape {
        id: ring
        property real radius: 50
        property var dash: []
        property real lineWidth: 1
        property color tint: "white"
        ShapePath {
            fillColor: "transparent"
            strokeColor: ring.tint
            strokeWidth: ring.lineWidth
            strokeStyle: ring.dash.length > 0 ? ShapePath.DashLine : ShapePath.SolidLine
            dashPattern: ring.dash.length > 0 ? ring.dash : [1, 0]
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.radius; radiusY: ring.radius
                sweepAngle: 360
            }
        }
    }

    // A short bar with a highlight gliding along it.
    component Sheen: Rectangle {
        id: sheen
        radius: height / 2
        clip: true
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: root.amber }
            GradientStop { position: 0.55; color: Qt.rgba(0.96, 0.71, 0.26, 0.35) }
            GradientStop { position: 1.0; color: "transparent" }
        }
        Rectangle {
            width: 90
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.5; color: "#fff6dc" }
                GradientStop { position: 1.0; color: "transparent" }
            }
            // Glides across once while the menu opens, then rests past the bar's end.
            readonly property real run: Math.min(root.t / 2.6, 1)
            x: -width + (sheen.width + width) * (run < 0.5 ? 2 * run * run : 1 - 2 * (1 - run) * (1 - run))
        }
    }

    // The product mark: a shield with a check, inside rings that turn while the menu opens.
    component Emblem: Item {
        id: emblem
        width: 132
        height: 132

        Glow {
            anchors.centerIn: parent
            size: 190
            tint: root.teal
            strength: 0.35
            opacity: 0.775 + 0.225 * root.wave(5.6, 0)
        }
        Ring {
            anchors.fill: parent
            radius: 63
            dash: [2, 3]
            lineWidth: 3
            tint: Qt.rgba(0.96, 0.71, 0.26, 0.75)
            rotation: root.t * 6
        }
        Item {
            anchors.fill: parent
            Ring { anchors.fill: parent; radius: 55; lineWidth: 1.2; tint: Qt.rgba(1, 1, 1, 0.25) }
            Repeater {
                model: 3
                Rectangle {
                    width: 7; height: 7; radius: 3.5
                    color: index === 0 ? root.amber : "#bfe9ff"
                    x: 66 + 55 * Math.cos(index * 2.094) - 3.5
                    y: 66 + 55 * Math.sin(index * 2.094) - 3.5
                }
            }
            rotation: -root.t * 15
        }
        Shape {
            anchors.fill: parent
            scale: 1.02 + 0.02 * root.wave(5.6, 0)
            ShapePath {
                strokeColor: Qt.rgba(1, 1, 1, 0.9)
                strokeWidth: 2.5
                joinStyle: ShapePath.RoundJoin
                fillGradient: LinearGradient {
                    x1: 40; y1: 28; x2: 96; y2: 108
                    GradientStop { position: 0.0; color: "#45d7c3" }
                    GradientStop { position: 1.0; color: "#1b5fa8" }
                }
                startX: 66; startY: 26
                PathCubic { x: 100; y: 38; control1X: 78; control1Y: 34; control2X: 90; control2Y: 37 }
                PathCubic { x: 66; y: 110; control1X: 101; control1Y: 78; control2X: 90; control2Y: 98 }
                PathCubic { x: 32; y: 38; control1X: 42; control1Y: 98; control2X: 31; control2Y: 78 }
                PathCubic { x: 66; y: 26; control1X: 42; control1Y: 37; control2X: 54; control2Y: 34 }
            }
            // Left half a shade lighter, as if lit from the rays' side.
            ShapePath {
                strokeColor: "transparent"
                fillColor: Qt.rgba(1, 1, 1, 0.13)
                startX: 66; startY: 29
                PathLine { x: 66; y: 107 }
                PathCubic { x: 34.5; y: 40; control1X: 44; control1Y: 96; control2X: 34; control2Y: 77 }
                PathCubic { x: 66; y: 29; control1X: 44; control1Y: 39; control2X: 55; control2Y: 36 }
            }
            ShapePath {
                fillColor: "transparent"
                strokeColor: "#ffcf5c"
                strokeWidth: 8
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 50; startY: 67
                PathLine { x: 62; y: 79 }
                PathLine { x: 84; y: 54 }
            }
        }
    }

    // A group of buttons on a frosted panel, sliding in when the menu opens.
    component Card: Rectangle {
        id: card
        property string title
        property color tint
        property string note
        property int order
        property alias icon: iconSlot.data
        default property alias buttons: list.data

        width: 222
        height: 440
        radius: 16
        opacity: 0
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.11) }
            GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0.035) }
        }
        border.color: Qt.rgba(1, 1, 1, 0.13)
        transform: Translate { id: shift; y: 26 }

        SequentialAnimation {
            running: true
            paused: root.paused && running
            PauseAnimation { duration: 150 + card.order * 110 }
            ParallelAnimation {
                NumberAnimation { target: card; property: "opacity"; to: 1; duration: 650; easing.type: Easing.OutCubic }
                NumberAnimation { target: shift; property: "y"; to: 0; duration: 650; easing.type: Easing.OutCubic }
            }
        }

        Rectangle {
            x: 16; y: 0
            width: parent.width - 32
            height: 3
            radius: 1.5
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.5; color: card.tint }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
        Item { id: iconSlot; x: 18; y: 18; width: 30; height: 30 }
        Text {
            x: 58
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors.verticalCenter: iconSlot.verticalCenter
            text: card.title
            color: root.ink
            font.family: root.cjk
            font.pixelSize: 22
            font.bold: true
            font.letterSpacing: 2
        }
        Rectangle {
            x: 14; y: 62
            width: parent.width - 28
            height: 1
            color: Qt.rgba(1, 1, 1, 0.10)
        }
        Column {
            id: list
            // The buttons take their colour from the group they sit in.
            readonly property color tint: card.tint
            x: 14
            y: 76
            width: parent.width - 28
            // Six buttons and a card's note fit together; a seventh button takes a
            // little of each gap and button.
            readonly property bool crowded: children.length > 6
            spacing: crowded ? 4 : 8
        }
        Text {
            x: 14
            width: parent.width - 28
            y: parent.height - 27
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            visible: card.note !== ""
            text: card.note
            horizontalAlignment: Text.AlignHCenter
            color: root.muted
            font.family: root.cjk
            font.pixelSize: 14
        }
    }

    // One menu entry. Clicking, pressing Enter/Space or an accessibility press sends its word.
    component MenuButton: Item {
        id: button
        property string word
        property string caption
        property string glyph
        property string hint
        property color tint: parent && parent.tint !== undefined ? parent.tint : root.teal
        readonly property bool lit: mouse.containsMouse || activeFocus

        function press() { host.fscommand(word, "") }

        objectName: "btn_" + word
        width: parent ? parent.width : 194
        height: parent && parent.crowded ? 42 : 48
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: caption
        Accessible.description: word
        Accessible.onPressAction: press()
        Keys.onReturnPressed: press()
        Keys.onEnterPressed: press()
        Keys.onSpacePressed: press()
        onLitChanged: {
            if (lit) root.hint = hint
            else if (root.hint === hint) root.hint = ""
        }

        // Halo drawn as stacked outlines: cheap, and no effects module needed.
        Item {
            anchors.fill: parent
            opacity: button.lit ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
            Repeater {
                model: [[2, 0.45], [5, 0.22], [9, 0.09]]
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -modelData[0]
                    radius: 10 + modelData[0]
                    color: "transparent"
                    border.width: 3
                    border.color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, modelData[1])
                }
            }
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 10
            scale: mouse.pressed ? 0.97 : 1
            Behavior on scale { NumberAnimation { duration: 90 } }
            gradient: Gradient {
                GradientStop { position: 0.0; color: button.lit ? Qt.rgba(1, 1, 1, 0.17) : Qt.rgba(1, 1, 1, 0.09) }
                GradientStop { position: 1.0; color: button.lit ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.03) }
            }
            border.color: button.lit ? button.tint : Qt.rgba(1, 1, 1, 0.14)

            Rectangle {
                id: badge
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 14
                color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.lit ? 0.95 : 0.25)
                border.color: button.tint
                Text {
                    anchors.centerIn: parent
                    text: button.glyph
                    color: button.lit ? "#0b2038" : button.tint
                    font.family: root.cjk
                    font.pixelSize: 15
                    font.bold: true
                }
            }
            Text {
                anchors.left: badge.right
                anchors.leftMargin: 10
                anchors.right: chevron.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height - 6
                verticalAlignment: Text.AlignVCenter
                text: button.caption
                color: root.ink
                font.family: root.cjk
                font.pixelSize: 18
                // Paper titles can be long: they wrap, and shrink when two lines are not enough.
                fontSizeMode: Text.Fit
                minimumPixelSize: 11
                wrapMode: Text.Wrap
                lineHeight: 0.95
            }
            Text {
                id: chevron
                anchors.right: parent.right
                anchors.rightMargin: button.lit ? 10 : 16
                anchors.verticalCenter: parent.verticalCenter
                text: "›"
                color: button.tint
                opacity: button.lit ? 1 : 0
                font.family: root.latin
                font.pixelSize: 24
                Behavior on anchors.rightMargin { NumberAnimation { duration: 180 } }
                Behavior on opacity { NumberAnimation { duration: 180 } }
            }
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.press()
        }
    }

    component BookIcon: Shape {
        property color tint
        width: 30; height: 30
        ShapePath {
            fillColor: Qt.rgba(tint.r, tint.g, tint.b, 0.25)
            strokeColor: tint
            strokeWidth: 2
            joinStyle: ShapePath.RoundJoin
            startX: 15; startY: 8
            PathCubic { x: 3; y: 6; control1X: 11; control1Y: 5; control2X: 6; control2Y: 5 }
            PathLine { x: 3; y: 24 }
            PathCubic { x: 15; y: 26; control1X: 6; control1Y: 23; control2X: 11; control2Y: 23 }
            PathCubic { x: 27; y: 24; control1X: 19; control1Y: 23; control2X: 24; control2Y: 23 }
            PathLine { x: 27; y: 6 }
            PathCubic { x: 15; y: 8; control1X: 24; control1Y: 5; control2X: 19; control2Y: 5 }
            PathLine { x: 15; y: 26 }
        }
    }

    component WatchIcon: Shape {
        property color tint
        width: 30; height: 30
        ShapePath {
            fillColor: Qt.rgba(tint.r, tint.g, tint.b, 0.25)
            strokeColor: tint
            strokeWidth: 2
            PathAngleArc { centerX: 15; centerY: 17; radiusX: 11; radiusY: 11; sweepAngle: 360 }
        }
        ShapePath {
            fillColor: "transparent"
            strokeColor: tint
            strokeWidth: 2
            capStyle: ShapePath.RoundCap
            startX: 12; startY: 3
            PathLine { x: 18; y: 3 }
            PathMove { x: 15; y: 3 }
            PathLine { x: 15; y: 6 }
            PathMove { x: 15; y: 17 }
            PathLine { x: 15; y: 10 }
            PathMove { x: 15; y: 17 }
            PathLine { x: 20; y: 20 }
        }
    }

    component ChartIcon: Shape {
        property color tint
        width: 30; height: 30
        ShapePath {
            fillColor: Qt.rgba(tint.r, tint.g, tint.b, 0.35)
            strokeColor: tint
            strokeWidth: 2
            joinStyle: ShapePath.RoundJoin
            startX: 5; startY: 26
            PathLine { x: 5; y: 16 }
            PathLine { x: 10; y: 16 }
            PathLine { x: 10; y: 26 }
            PathMove { x: 13; y: 26 }
            PathLine { x: 13; y: 9 }
            PathLine { x: 18; y: 9 }
            PathLine { x: 18; y: 26 }
            PathMove { x: 21; y: 26 }
            PathLine { x: 21; y: 4 }
            PathLine { x: 26; y: 4 }
            PathLine { x: 26; y: 26 }
        }
    }

    component GearIcon: Item {
        id: gear
        property color tint
        width: 30; height: 30
        Repeater {
            model: 4
            Rectangle {
                x: 12; y: 2
                width: 6; height: 26
                radius: 1.5
                color: gear.tint
                rotation: index * 45
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 20; height: 20; radius: 10
            color: "#17344f"
            border.color: gear.tint
            border.width: 2
        }
        Rectangle {
            anchors.centerIn: parent
            width: 7; height: 7; radius: 3.5
            color: gear.tint
        }
    }
}
