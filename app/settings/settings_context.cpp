#include "settings_context.h"

#include "settings_status_bar.h"
#include "settings_style.h"

#include "localization/l10n.h"

#include "timer_scheduler.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

SettingsEnvironment SettingsEnvironment::system()
{
    SettingsEnvironment environment;
#ifdef TESSELLON_VERSION
    environment.version = QStringLiteral(TESSELLON_VERSION);
#endif
    return environment;
}

SettingsContext::SettingsContext(SettingsHost &host, SettingsEnvironment environment, QWidget *holder)
    : m_host(host), m_environment(std::move(environment)), m_holder(holder), m_statusLabel(new QLabel(holder))
{
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setTextFormat(Qt::PlainText);
}

TimerScheduler &SettingsContext::scheduler() const
{
    return m_environment.scheduler ? *m_environment.scheduler : TimerScheduler::main();
}

namespace {

// Whether `text`, wrapped at its words as the status line wraps it, fits `room`.
bool fitsStatusRoom(const QFontMetrics &metrics, const QString &text, const QSize &room)
{
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

} // namespace

void SettingsContext::setStatus(const QString &text)
{
    m_statusText = text;
    // Fitted to the line as wide as the window makes it: a window narrowed
    // on a small monitor has a narrower line, where a text fitted to the
    // full width wraps onto more lines than the bar holds and is cut off.
    const int width = m_window ? m_window->width() : SettingsStyle::windowWidth;
    m_statusLabel->setText(fittedStatus(text, m_statusLabel->font(), width - 2 * SettingsStatusBar::inset));
    m_statusLabel->setToolTip(text);
}

void SettingsContext::showTip()
{
    setStatus(L(QStringLiteral("提示：改动即时生效；多源导入只读 sqlite / plist，不修改来源数据。")));
}

QString SettingsContext::fittedStatus(const QString &text, const QFont &font, int lineWidth)
{
    const QSize room(std::max(0, lineWidth), SettingsStyle::statusHeight);
    const QFontMetrics metrics(font);
    if (fitsStatusRoom(metrics, text, room))
        return text;
    // Only a text longer than the bar's lines (or a word wider than a line,
    // such as a long path) is cut: the longest beginning that fits, then "…".
    const QString ellipsis = QStringLiteral("…");
    qsizetype fitting = 0;
    qsizetype tooLong = text.size();
    while (tooLong - fitting > 1) {
        const qsizetype middle = (fitting + tooLong) / 2;
        if (fitsStatusRoom(metrics, text.left(middle).trimmed() + ellipsis, room))
            fitting = middle;
        else
            tooLong = middle;
    }
    return text.left(fitting).trimmed() + ellipsis;
}
