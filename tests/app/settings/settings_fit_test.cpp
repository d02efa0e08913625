// Every text of the settings window fits the widget that shows it, on every
// page and in every language, at the window's one size: nothing is cut off or
// elided. Measured with the fonts the machine has, chosen for the language
// as the launcher chooses them (a machine without a CJK font draws those
// glyphs as boxes, which are measured the same way).
#include "app/settings/settings_test_support.h"

#include "settings/settings_card.h"
#include "settings/settings_tab_button.h"

#include "language_resources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using settings_test::SettingsWindowTest;

struct FitCase
{
    AppLanguage language;
    int page;
};

void PrintTo(const FitCase &row, std::ostream *out)
{
    *out << row.language.rawValue().toStdString() << " page " << row.page;
}

// Whether `text` fits the room of `label` as the label lays it out.
bool fitsLabel(const QLabel *label, const QString &text)
{
    const QRect room = label->contentsRect();
    const QFontMetrics metrics(label->font());
    if (label->wordWrap()) {
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text);
        return needed.width() <= room.width() && needed.height() <= room.height();
    }
    return metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
}

class SettingsFitTest : public SettingsWindowTest, public ::testing::WithParamInterface<FitCase>
{
protected:
    // The fonts of the language, switched with it before the window rebuilds.
    std::optional<LanguageResources> resources;

    // A window opened in the case's language, on its page, at its one size.
    void openOnThePage()
    {
        L10n::setForTesting(GetParam().language);
        resources.emplace();
        open({QStringLiteral("--language"), GetParam().language.rawValue()});
        controller->showWindow();
        controller->selectTabForAutomation(GetParam().page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_EQ(controller->window()->size(), QSize(620, 730));
    }

    // The status line must show the whole message the window gave it, and
    // that message must fit the line's room; empty when it does.
    QStringList statusCut(const QLabel *statusLabel) const
    {
        const QString whole = status();
        if (statusLabel->text() == whole && fitsLabel(statusLabel, whole))
            return {};
        return {QStringLiteral("status line \"%1\" shown as \"%2\" in %3x%4")
                    .arg(whole, statusLabel->text())
                    .arg(statusLabel->contentsRect().width())
                    .arg(statusLabel->contentsRect().height())};
    }

    // What does not fit on the shown page and its chrome, one text each.
    QStringList cutTexts() const
    {
        QStringList cut;
        QWidget *window = controller->window();
        const auto shown = [window](const QWidget *widget) { return widget->isVisibleTo(window); };
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (!shown(label) || label->text().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            // The status line is measured with the whole message it was
            // given, not with what it shows of it.
            if (label->objectName() == QLatin1String("statusLabel")) {
                cut << statusCut(label);
                continue;
            }
            if (!fitsLabel(label, label->text()))
                cut << QStringLiteral("label %1 \"%2\" in %3x%4")
                           .arg(label->objectName(), label->text())
                           .arg(label->contentsRect().width())
                           .arg(label->contentsRect().height());
        }
        for (const SettingsTabButton *tab : window->findChildren<SettingsTabButton *>()) {
            if (!shown(tab))
                continue;
            // Both weights: a tab is drawn heavier once selected.
            const int room = int(SettingsTabButton::captionRect(tab->size()).width());
            for (const bool selected : {false, true}) {
                const int need = QFontMetrics(tab->captionFont(selected)).horizontalAdvance(tab->caption());
                if (need > room)
                    cut << QStringLiteral("tab \"%1\" needs %2 has %3").arg(tab->caption()).arg(need).arg(room);
            }
        }
        for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!shown(button) || button->text().isEmpty() || qobject_cast<const SettingsTabButton *>(button))
                continue;
            if (button->sizeHint().width() > button->width())
                cut << QStringLiteral("button \"%1\" needs %2 has %3")
                           .arg(button->text())
                           .arg(button->sizeHint().width())
                           .arg(button->width());
        }
        for (const QComboBox *popup : window->findChildren<QComboBox *>()) {
            if (!shown(popup))
                continue;
            QStyleOptionComboBox option;
            option.initFrom(popup);
            option.editable = false;
            const QRect field =
                popup->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popup);
            const int need = QFontMetrics(popup->font()).horizontalAdvance(popup->currentText());
            if (need > field.width())
                cut << QStringLiteral("pop-up \"%1\" needs %2 has %3").arg(popup->currentText()).arg(need).arg(field.width());
        }
        return cut;
    }
};

TEST_P(SettingsFitTest, EveryTextFitsItsWidget)
{
    const AppLanguage language = GetParam().language;
    // A window opened in the language shows the tip in its status line.
    ASSERT_NO_FATAL_FAILURE(openOnThePage());
    ASSERT_EQ(L10n::current(), language);
    EXPECT_EQ(status(), L(QStringLiteral("提示：改动即时生效；多源导入只读 sqlite / plist，不修改来源数据。")));
    QStringList cut = cutTexts();
    EXPECT_TRUE(cut.isEmpty()) << "opened in the language:\n" << cut.join(QLatin1Char('\n')).toStdString();

    // As a person would: the window is rebuilt in the language chosen.
    const AppLanguage other = language == AppLanguage::en ? AppLanguage::zhHans : AppLanguage::en;
    choose("languagePopup", int(AppLanguage::Value(other)));
    choose("languagePopup", int(AppLanguage::Value(language)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(L10n::current(), language);
    controller->selectTabForAutomation(GetParam().page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(controller->window()->size(), QSize(620, 730));
    cut = cutTexts();
    EXPECT_TRUE(cut.isEmpty()) << "chosen in the window:\n" << cut.join(QLatin1Char('\n')).toStdString();
}

// At the window's one size no page scrolls sideways: a page taller than
// the window (Interface, Apps) scrolls up and down, and its cards stand
// whole beside the scroll bar.
TEST_P(SettingsFitTest, NoPageScrollsSideways)
{
    ASSERT_NO_FATAL_FAILURE(openOnThePage());
    const QScrollArea *scroll = controller->window()->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->widget(), nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
        << "scrolls " << scroll->horizontalScrollBar()->maximum() << " px sideways";
    const QWidget *viewport = scroll->viewport();
    for (const SettingsCard *card : scroll->widget()->findChildren<SettingsCard *>()) {
        const QRect frame(card->mapTo(viewport, QPoint(0, 0)), card->size());
        EXPECT_TRUE(frame.left() >= 0 && frame.right() < viewport->width())
            << "card from " << frame.left() << " to " << frame.right() << " in a view " << viewport->width() << " wide";
    }
}

// Every message the window's own controls put in the status line is shown
// whole: switches both ways, every pop-up item, the Apps page's commands and
// the Advanced page's input button, in every language.
class StatusLineFitTest : public SettingsFitTest
{
protected:
    // A window narrower than its own width may end a long message in "…"
    // where the whole does not fit; what its line shows must fit the line.
    bool narrowed = false;

    void expectShownWhole(const QString &after)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QLabel *line = control<QLabel>("statusLabel");
        if (narrowed) {
            EXPECT_TRUE(fitsLabel(line, line->text()))
                << after.toStdString() << ": \"" << line->text().toStdString() << "\" in "
                << line->contentsRect().width() << "x" << line->contentsRect().height();
            // Cut only when the whole message does not fit.
            EXPECT_TRUE(line->text() == status() || !fitsLabel(line, status()))
                << after.toStdString() << ": \"" << status().toStdString() << "\" shown as \""
                << line->text().toStdString() << "\"";
            return;
        }
        const QStringList cut = statusCut(line);
        EXPECT_TRUE(cut.isEmpty()) << after.toStdString() << ": " << cut.join(QLatin1Char('\n')).toStdString();
    }

    void pressButton(const QString &key)
    {
        for (QAbstractButton *button : controller->window()->findChildren<QAbstractButton *>()) {
            if (button->text() == L(key) && button->isVisibleTo(controller->window())) {
                button->click();
                expectShownWhole(key);
                return;
            }
        }
        ADD_FAILURE() << "no button " << L(key).toStdString();
    }

    // Every message the window's own controls give, each looked at as it is shown.
    void showEveryStatusMessage()
    {
        expectShownWhole(QStringLiteral("tip"));
        for (const int page : {0, 1, 2, 3}) {
            controller->selectTabForAutomation(page);
            for (ToggleSwitch *toggle : controller->window()->findChildren<ToggleSwitch *>()) {
                if (!toggle->isVisibleTo(controller->window()))
                    continue;
                for (int time = 0; time < 2; ++time) {
                    toggle->click();
                    expectShownWhole(toggle->objectName());
                }
            }
            for (PopupButton *popup : controller->window()->findChildren<PopupButton *>()) {
                if (!popup->isVisibleTo(controller->window()) || popup->objectName() == QLatin1String("languagePopup"))
                    continue;
                for (const bool taken : {false, true}) {
                    session->hotKeyStatus().setHeldElsewhere(taken);
                    for (int item = 0; item < popup->count(); ++item) {
                        choose(qPrintable(popup->objectName()), item);
                        expectShownWhole(popup->objectName() + QLatin1Char(' ') + popup->itemText(item));
                    }
                }
                session->hotKeyStatus().setHeldElsewhere(false);
            }
        }
        controller->selectTabForAutomation(2);
        pressButton(QStringLiteral("导入系统启动器"));
        pressButton(QStringLiteral("从其他启动器导入布局…"));
        pressButton(QStringLiteral("重新整理"));
        pressButton(QStringLiteral("重新扫描"));
        controller->selectTabForAutomation(3);
        control<QAbstractButton>("accessibilityButton")->click();
        expectShownWhole(QStringLiteral("accessibilityButton"));
    }
};

TEST_P(StatusLineFitTest, EveryStatusMessageIsShownWhole)
{
    L10n::setForTesting(GetParam().language);
    resources.emplace();
    inputStatus = QStringLiteral("keyboard and gestures ready");
    open({QStringLiteral("--language"), GetParam().language.rawValue()});
    ASSERT_EQ(L10n::current(), GetParam().language);
    controller->showWindow();
    showEveryStatusMessage();
}

// On a monitor narrower than the window's own width the window narrows, and
// its status line with it: a long message may end in "…" there, but the line
// shows what fits it, never a fourth line cut off at its top and bottom.
TEST_P(StatusLineFitTest, OnANarrowMonitorNoStatusMessageIsCutOff)
{
    L10n::setForTesting(GetParam().language);
    resources.emplace();
    inputStatus = QStringLiteral("keyboard and gestures ready");
    availableArea = QRect(0, 0, 400, 800);
    narrowed = true;
    open({QStringLiteral("--language"), GetParam().language.rawValue()});
    ASSERT_EQ(L10n::current(), GetParam().language);
    controller->showWindow();
    ASSERT_LE(controller->window()->width(), 400);
    showEveryStatusMessage();
}

// The input status beside "Retry" reads each of its texts on one line, in
// every language: wrapped, a language without blanks between its words
// (Japanese) is broken inside a word. The row still fits the window.
TEST_P(StatusLineFitTest, EachInputStatusReadsOnOneLine)
{
    L10n::setForTesting(GetParam().language);
    resources.emplace();
    open({QStringLiteral("--language"), GetParam().language.rawValue()});
    ASSERT_EQ(L10n::current(), GetParam().language);
    controller->showWindow();
    controller->selectTabForAutomation(3);
    for (const char16_t *key : {u"输入通道未启动", u"关闭", u"X 服务器未提供输入", u"键盘与手势就绪", u"键盘就绪，无手势",
                                u"手势就绪，无键盘"}) {
        inputStatus = L(QString::fromUtf16(key));
        controller->refreshInputStatus();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QLabel *label = control<QLabel>("inputStatusLabel");
        const int need = QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_LE(need, label->contentsRect().width())
            << "\"" << label->text().toStdString() << "\" needs " << need << " has " << label->contentsRect().width();
        const QStringList cut = cutTexts();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}

// Every item of every pop-up, once chosen, is shown whole in the field, in
// every language, not only the item a new window starts with ("Pincement à
// quatre doigts", "Super+Shift+Leertaste").
TEST_P(StatusLineFitTest, EveryChosenPopUpItemIsShownWhole)
{
    L10n::setForTesting(GetParam().language);
    resources.emplace();
    open({QStringLiteral("--language"), GetParam().language.rawValue()});
    ASSERT_EQ(L10n::current(), GetParam().language);
    controller->showWindow();
    for (int page = 0; page < SettingsWindowController::pageCount; ++page) {
        controller->selectTabForAutomation(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (PopupButton *popup : controller->window()->findChildren<PopupButton *>()) {
            if (!popup->isVisibleTo(controller->window()))
                continue;
            const QString name = popup->objectName();
            for (int item = 0; item < popup->count(); ++item) {
                // Choosing a language rebuilds the window in it: its names are
                // shown as they stand.
                if (name == QLatin1String("languagePopup"))
                    popup->setCurrentIndex(item);
                else
                    choose(qPrintable(name), item);
                EXPECT_EQ(popup->shown().text.toStdString(), popup->currentText().toStdString())
                    << name.toStdString() << " " << popup->width() << " px";
            }
        }
    }
}

std::vector<FitCase> allLanguages()
{
    std::vector<FitCase> rows;
    for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::en, AppLanguage::fr, AppLanguage::de,
                                       AppLanguage::ja, AppLanguage::ru, AppLanguage::es})
        rows.push_back(FitCase{language, 0});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusLineFitTest, ::testing::ValuesIn(allLanguages()),
                         [](const ::testing::TestParamInfo<FitCase> &info) {
                             QString language = info.param.language.rawValue();
                             language.remove(QLatin1Char('-'));
                             return language.toStdString();
                         });

// A slider without a value beside it (the background dimming) lines up
// with those that have one: same start, same length.
class SettingsAlignmentTest : public SettingsWindowTest
{
};

TEST_F(SettingsAlignmentTest, TheSlidersLineUp)
{
    open();
    controller->showWindow();
    controller->selectTabForAutomation(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *window = controller->window();
    const auto frame = [window, this](const char *name) {
        const QWidget *slider = control<QWidget>(name);
        return QRect(slider->mapTo(window, QPoint(0, 0)), slider->size());
    };
    const QRect margin = frame("marginSlider");
    for (const char *name : {"iconSlider", "dimSlider"}) {
        EXPECT_EQ(frame(name).left(), margin.left()) << name;
        EXPECT_EQ(frame(name).width(), margin.width()) << name;
    }
}

std::vector<FitCase> allPagesInAllLanguages()
{
    std::vector<FitCase> rows;
    for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::en, AppLanguage::fr, AppLanguage::de,
                                       AppLanguage::ja, AppLanguage::ru, AppLanguage::es}) {
        for (int page = 0; page < SettingsWindowController::pageCount; ++page)
            rows.push_back(FitCase{language, page});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(PagesAndLanguages, SettingsFitTest, ::testing::ValuesIn(allPagesInAllLanguages()),
                         [](const ::testing::TestParamInfo<FitCase> &info) {
                             QString language = info.param.language.rawValue();
                             language.remove(QLatin1Char('-'));
                             return language.toStdString() + "_page" + std::to_string(info.param.page);
                         });

} // namespace
