#include "launcher/launcher_chrome.h"

#include "launcher/hint_label.h"

#include "tiles/paint_colors.h"

#include "session/launcher_session.h"

#include "localization/key_words.h"
#include "localization/l10n.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

using PaintColors::white;

// Sizes in points are logical pixels (a point size would be scaled by the
// screen's 96 dpi, a third larger than the layout means).
// The application's font keeps the families of the interface language.
QFont systemFont(double size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(weight);
    return font;
}

} // namespace

LauncherChrome::LauncherChrome(QWidget *parent, LauncherSession &session, std::function<void()> openSettings)
    : m_session(session)
{
    m_hintLabel = new HintLabel(parent);
    m_hintLabel->setFont(systemFont(11.5, QFont::Normal));
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette hintPalette = m_hintLabel->palette();
    hintPalette.setColor(QPalette::WindowText, white(0.62));
    m_hintLabel->setPalette(hintPalette);

    m_settingsButton = new QPushButton(L(QStringLiteral("设置")), parent);
    m_settingsButton->setFlat(true);
    m_settingsButton->setFocusPolicy(Qt::NoFocus);
    m_settingsButton->setFont(systemFont(12, QFont::Medium));
    QPalette buttonPalette = m_settingsButton->palette();
    buttonPalette.setColor(QPalette::ButtonText, white(0.72));
    buttonPalette.setColor(QPalette::Button, Qt::transparent);
    m_settingsButton->setPalette(buttonPalette);
    // A title without a bezel in every state: the desktop's style would put
    // a box behind a hovered or pressed flat button, and the hover stays
    // drawn when the settings window opens over the pointer.
    m_settingsButton->setStyleSheet(QStringLiteral("QPushButton, QPushButton:hover, QPushButton:pressed"
                                                   " { background: transparent; border: none;"
                                                   " color: rgba(255, 255, 255, %1); }")
                                        .arg(white(0.72).alpha()));
    QObject::connect(m_settingsButton, &QPushButton::clicked, parent, std::move(openSettings));
}

QString LauncherChrome::hintText(bool editing, Settings::HotKeyPreset hotKey, bool heldElsewhere)
{
    if (editing)
        return KeyWords::forDisplay(L(QStringLiteral("点击 ✕ 卸载应用　·　Esc 或点击空白处退出编辑　·　系统内置应用不可卸载")));
    // The hot key the settings hold, not a fixed one; none when it is off.
    const QString rest = L(QStringLiteral("Esc 退出　·　拖动排序　·　右键更多"));
    if (hotKey == Settings::HotKeyPreset::disabled)
        return KeyWords::forDisplay(rest);
    // A key that another program holds opens nothing here: the hint says
    // what to do instead of naming it as the way in.
    const QString key = heldElsewhere ? L(QStringLiteral("%@ 已被其他程序占用，请在设置中另选快捷键"), hotKey.label())
                                      : L(QStringLiteral("%@ 唤起"), hotKey.label());
    return KeyWords::forDisplay(key + QStringLiteral("　·　") + rest);
}

void LauncherChrome::applyHint(bool editing)
{
    m_hintLabel->setText(hintText(editing, m_session.settings().hotKey, m_session.hotKeyStatus().heldElsewhere()));
}

void LauncherChrome::refreshLocalizedText(bool editing, const QSizeF &viewSize)
{
    // A new language may come with other font families.
    m_hintLabel->setFont(systemFont(11.5, QFont::Normal));
    m_settingsButton->setFont(systemFont(12, QFont::Medium));
    applyHint(editing);
    m_settingsButton->setText(L(QStringLiteral("设置")));
    const LauncherLayoutPlan::Chrome chrome = LauncherLayoutPlan::chrome(viewSize, m_session.settings().sideInset);
    m_settingsButton->setGeometry(
        LauncherLayoutPlan::settingsButtonFrame(chrome.settingsButton, m_settingsButton->sizeHint().width()).toRect());
}

void LauncherChrome::layout(const LauncherLayoutPlan::Chrome &chrome)
{
    m_hintLabel->setGeometry(chrome.hintLabel.toRect());
    m_settingsButton->setGeometry(
        LauncherLayoutPlan::settingsButtonFrame(chrome.settingsButton, m_settingsButton->sizeHint().width()).toRect());
}
