/*
 * Builds a modal alert with an icon column beside a text column. The text column holds the bold
 * message, the informative text, an optional accessory view and a right-aligned row of buttons.
 * Each button ends the dialog with a response counted from firstButtonReturn, so a click,
 * pressButton and Escape all finish through done(). Titles have their ampersands doubled on the
 * way in and undoubled on the way out.
 */
#include "modal/alert_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

AlertBox::AlertBox(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tessellon"));
    setModal(true);

    auto *outer = new QHBoxLayout(this);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    outer->addWidget(m_icon, 0, Qt::AlignTop);

    m_textColumn = new QVBoxLayout;
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    // Plain text, so the message is never read as rich text.
    m_message->setTextFormat(Qt::PlainText);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    m_informative = new QLabel(this);
    m_informative->setWordWrap(true);
    m_informative->setTextFormat(Qt::PlainText);
    // Hidden until setInformativeText gets a non-empty text, so an alert without one leaves no
    // gap.
    m_informative->hide();
    m_textColumn->addWidget(m_message);
    m_textColumn->addWidget(m_informative);

    m_buttonRow = new QHBoxLayout;
    // The stretch sits at index 0 and pushes the buttons to the right; addButton inserts right
    // after it.
    m_buttonRow->addStretch(1);
    m_textColumn->addLayout(m_buttonRow);
    outer->addLayout(m_textColumn, 1);

    // Shows the default warning icon before any call to setAlertStyle.
    updateIcon();
}

AlertBox::~AlertBox() = default;

void AlertBox::setMessageText(const QString &text)
{
    m_message->setText(text);
}

QString AlertBox::messageText() const
{
    return m_message->text();
}

void AlertBox::setInformativeText(const QString &text)
{
    m_informative->setText(text);
    m_informative->setVisible(!text.isEmpty());
}

QString AlertBox::informativeText() const
{
    return m_informative->text();
}

void AlertBox::setAlertStyle(Style style)
{
    m_style = style;
    updateIcon();
}

namespace {

// A title as QPushButton shows it literally.
QString buttonText(const QString &title)
{
    // "Save & Quit" becomes "Save && Quit", which QPushButton shows with a single ampersand and no
    // mnemonic.
    return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

QPushButton *AlertBox::addButton(const QString &title)
{
    auto *button = new QPushButton(buttonText(title), this);
    // Fixed when the button is made: the third button added answers 1002.
    const int response = firstButtonReturn + int(m_buttons.size());
    connect(button, &QPushButton::clicked, this, [this, response] { done(response); });
    // Only the first button is the default; the others are not auto-default, so focusing them does
    // not take Return away from it.
    if (m_buttons.isEmpty()) {
        button->setDefault(true);
        button->setAutoDefault(true);
    } else {
        button->setAutoDefault(false);
    }
    m_buttons.append(button);
    // Right to left, as the desktop's alerts read: the first button rightmost.
    m_buttonRow->insertWidget(1, button);
    return button;
}

void AlertBox::setFirstButtonTitle(const QString &title)
{
    if (QPushButton *button = firstButton())
        button->setText(buttonText(title));
}

QString AlertBox::firstButtonTitle() const
{
    const QPushButton *button = firstButton();
    // Undoes the doubling, so the title reads as it was given.
    return button ? QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) : QString();
}

void AlertBox::setAccessoryView(QWidget *view)
{
    // Setting the current view again returns here, so the view is not deleted while it is still in
    // use.
    if (m_accessory == view)
        return;
    delete m_accessory;
    m_accessory = view;
    if (view != nullptr) {
        view->setParent(this);
        // Before the button row, after the texts.
        m_textColumn->insertWidget(m_textColumn->count() - 1, view);
    }
}

void AlertBox::pressButton(int response)
{
    // For example, 1001 gives index 1, the second button.
    const qsizetype index = response - firstButtonReturn;
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->click();
}

void AlertBox::reject()
{
    if (m_buttons.isEmpty()) {
        QDialog::reject();
        return;
    }
    // With two or more buttons Escape answers secondButtonReturn; with exactly one it answers
    // firstButtonReturn.
    pressButton(m_buttons.size() >= 2 ? secondButtonReturn : firstButtonReturn);
}

QImage AlertBox::iconImage() const
{
    return m_icon->pixmap().toImage();
}

void AlertBox::updateIcon()
{
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxWarning;
    switch (m_style) {
    case Style::warning:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case Style::informational:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    case Style::critical:
        // A critical alert asks before something that cannot be taken back
        // lightly (an uninstall): a caution sign, as such alerts carry
        // elsewhere, not the red mark of an error that already happened.
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    }
    // The icon's size comes from the current style's message box metric.
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(side, side));
}
