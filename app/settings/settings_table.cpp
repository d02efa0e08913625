// The settings table: one row per setting of the settings window, in the
// order the pages show them, and the few kinds of row it is made of.
#include "settings_table.h"

#include "settings_context.h"

#include "localization/app_language.h"
#include "localization/key_words.h"
#include "localization/l10n.h"
#include "model/pinch_gesture.h"

namespace {

using Change = SettingsHost::SettingsChange;
using Report = SettingRow::Report;

// Gives the pop-up index of `value` among `cases`; a value that is not among them reads as index
// 0, so the pop-up still shows a choice.
template <typename Case>
int indexOf(const QList<Case> &cases, Case value)
{
    const qsizetype index = cases.indexOf(value);
    // QList::indexOf returns -1 when nothing matches, which is mapped to the first case here.
    return index < 0 ? 0 : int(index);
}

// The case at pop-up index `index`; an index past the last case names the
// last one. None for a negative index: nothing is chosen (a pop-up being
// cleared or refilled reports -1), and nothing may reach the settings.
template <typename Case>
std::optional<Case> caseAt(const QList<Case> &cases, int index)
{
    // An empty case list also gives none, so `cases.at` below is never reached with nothing to
    // pick from.
    if (index < 0 || cases.isEmpty())
        return std::nullopt;
    // The index is clamped to the last case: index 7 over three cases picks the case at index 2.
    return cases.at(std::min<qsizetype>(index, cases.size() - 1));
}

// Fills only the fields every kind of row shares; read, write, items, report and the slider bounds
// keep their defaults until the row builders below set them.
SettingRow blankRow(SettingRow::Control control, const char *name, const QString &caption, SettingsSection section)
{
    SettingRow row;
    row.control = control;
    row.name = name;
    row.caption = caption;
    row.section = section;
    return row;
}

// A pop-up over the cases of an enumeration, titled by their labels.
template <typename Case>
SettingRow caseRow(const char *name, const QString &caption, SettingsSection section, Case Settings::*field,
                   Report report = {})
{
    // Every row passes its value as a double, so the pop-up index travels as a double here and is
    // cut back to int on the way in.
    SettingRow row = blankRow(SettingRow::Control::popup, name, caption, section);
    row.read = [field](const Settings &settings) { return double(indexOf(Case::allCases(), settings.*field)); };
    // The write gives back a Change, not the new value. It is empty when caseAt gives none, so a
    // pop-up reporting -1 while being cleared leaves the settings as they are.
    row.write = [field](double item) -> Change {
        const std::optional<Case> chosen = caseAt(Case::allCases(), int(item));
        if (!chosen)
            return {};
        // Captures the chosen case itself rather than the index, so applying the change later
        // still sets that case.
        return [field, value = *chosen](Settings &settings) { settings.*field = value; };
    };
    // Titles follow the order of allCases, the same order that read and caseAt index, so the
    // pop-up item and the stored case agree.
    row.items = [] {
        QStringList titles;
        for (const Case &value : Case::allCases())
            titles.append(KeyWords::forDisplay(value.label()));
        return titles;
    };
    row.report = std::move(report);
    return row;
}

// A pop-up of the whole numbers `first` to `last`.
SettingRow countRow(const char *name, const QString &caption, SettingsSection section, int Settings::*field, int first,
                    int last)
{
    SettingRow row = blankRow(SettingRow::Control::popup, name, caption, section);
    // Item index is the stored number minus `first`, floored at 0: with first 4, six columns read
    // as item 2, and a stored 2 reads as item 0.
    row.read = [field, first](const Settings &settings) { return double(std::max(0, settings.*field - first)); };
    // A negative item, as from a pop-up being cleared, makes no change. Otherwise `first` is added
    // back, so item 2 with first 4 writes 6.
    row.write = [field, first](double item) -> Change {
        if (item < 0)
            return {};
        return [field, count = int(item) + first](Settings &settings) { settings.*field = count; };
    };
    // Lists `first` through `last` inclusive: the columns row, 4 to 10, has seven items.
    row.items = [first, last] {
        QStringList numbers;
        for (int n = first; n <= last; ++n)
            numbers.append(QString::number(n));
        return numbers;
    };
    return row;
}

SettingRow switchRow(const char *name, const QString &caption, SettingsSection section, bool Settings::*field,
                     Report report = {})
{
    SettingRow row = blankRow(SettingRow::Control::toggle, name, caption, section);
    // A switch reads as 1.0 for on and 0.0 for off; on write, any nonzero value counts as on.
    row.read = [field](const Settings &settings) { return settings.*field ? 1.0 : 0.0; };
    row.write = [field](double value) -> Change {
        return [field, on = value != 0](Settings &settings) { settings.*field = on; };
    };
    row.report = std::move(report);
    return row;
}

// The value is read and written as it is, with no clamping here. `minimum` and `maximum` are kept
// on the row for the control, and a null `valueLabel` leaves the row without a value label.
SettingRow sliderRow(const char *name, const QString &caption, SettingsSection section, double Settings::*field,
                     double minimum, double maximum, const char *valueLabel = nullptr)
{
    SettingRow row = blankRow(SettingRow::Control::slider, name, caption, section);
    row.read = [field](const Settings &settings) { return settings.*field; };
    row.write = [field](double value) -> Change {
        return [field, value](Settings &settings) { settings.*field = value; };
    };
    row.minimum = minimum;
    row.maximum = maximum;
    row.valueLabel = valueLabel;
    return row;
}

// The status line says what a switch now does, one text for on, one for off.
Report tellSwitch(bool Settings::*field, const QString &onKey, const QString &offKey)
{
    // Reads the field from `chosen`, the settings as they are after the change, and translates the
    // chosen key through L in the language now in force.
    return [field, onKey, offKey](SettingsContext &context, const Settings &chosen) {
        context.setStatus(chosen.*field ? L(onKey) : L(offKey));
    };
}

SettingRow languageRow()
{
    // Unlike caseRow, an index outside the list on either side makes no change rather than picking
    // the last language, and the items are each language's display name.
    SettingRow row = blankRow(SettingRow::Control::popup, "languagePopup", QStringLiteral("语言"), SettingsSection::language);
    row.read = [](const Settings &settings) { return double(indexOf(AppLanguage::allCases(), settings.language)); };
    row.write = [](double item) -> Change {
        const QList<AppLanguage> languages = AppLanguage::allCases();
        if (item < 0 || item >= languages.size())
            return {};
        return [language = languages.at(int(item))](Settings &settings) { settings.language = language; };
    };
    row.items = [] {
        QStringList names;
        for (const AppLanguage &language : AppLanguage::allCases())
            names.append(language.displayName());
        return names;
    };
    // A real change of the interface language has rebuilt the window in the
    // new language by now.
    row.report = [](SettingsContext &context, const Settings &) {
        // Names L10n::current() rather than the chosen language, so the text reports the language
        // actually in force.
        context.setStatus(L(QStringLiteral("界面语言已设为 %@"), L10n::current().displayName()));
    };
    return row;
}

// The rows are in the order the pages show them, General through Advanced. A page places the rows
// of one section in this order.
std::vector<SettingRow> makeTable()
{
    using S = SettingsSection;
    return {
        // ------------------------------------------------------------ General
        languageRow(),
        caseRow("hotKeyPopup", QStringLiteral("全局快捷键"), S::activation, &Settings::hotKey,
                [](SettingsContext &context, const Settings &chosen) {
                    // The host hears of the new key before hotKeyHeldElsewhere is asked, so that
                    // check concerns the key just chosen.
                    context.host().hotKeyChanged();
                    // Whatever the start found is old news now.
                    context.dismissHotKeyNotice();
                    if (context.host().hotKeyHeldElsewhere())
                        context.setStatus(hotKeyTakenText(chosen.hotKey));
                    else
                        context.setStatus(
                            L(QStringLiteral("全局快捷键已设为“%@”。"), KeyWords::forDisplay(chosen.hotKey.label())));
                }),
        switchRow("f4Button", QStringLiteral("F4 键"), S::activation, &Settings::enableF4Shortcut,
                  tellSwitch(&Settings::enableF4Shortcut, QStringLiteral("已启用 F4 键；它需要键盘与手势监听。"),
                             QStringLiteral("已关闭 F4 键。"))),
        caseRow("pinchPopup", QStringLiteral("捏合手势"), S::activation, &Settings::pinchGesture,
                [](SettingsContext &context, const Settings &chosen) {
                    // The off case gets its own wording, because it has no label worth quoting.
                    const PinchGesture gesture = chosen.pinchGesture;
                    context.setStatus(gesture == PinchGesture::off
                                          ? L(QStringLiteral("捏合手势已关闭。"))
                                          : L(QStringLiteral("捏合手势已设为“%@”。"), gesture.label()));
                }),
        caseRow("cornerPopup", QStringLiteral("触发角"), S::activation, &Settings::hotCorner,
                [](SettingsContext &context, const Settings &chosen) {
                    // As with the hot key, the host is told first and the status text comes after.
                    context.host().hotCornerChanged();
                    const Settings::HotCorner corner = chosen.hotCorner;
                    context.setStatus(corner == Settings::HotCorner::none
                                          ? L(QStringLiteral("触发角已关闭"))
                                          : L(QStringLiteral("触发角已设为“%@”。"), corner.label()));
                }),

        // ---------------------------------------------------------- Interface
        countRow("columnsPopup", QStringLiteral("每页列数"), S::grid, &Settings::columns, 4, 10),
        countRow("rowsPopup", QStringLiteral("每页行数"), S::grid, &Settings::rows, 3, 7),
        caseRow("modePopup", QStringLiteral("浏览方式"), S::grid, &Settings::viewMode),
        sliderRow("marginSlider", QStringLiteral("两侧留白"), S::grid, &Settings::sideInset, 0.02, 0.28,
                  "marginValueLabel"),
        sliderRow("iconSlider", QStringLiteral("图标大小"), S::grid, &Settings::iconScale, 0.75, 1.25, "iconValueLabel"),
        sliderRow("dimSlider", QStringLiteral("背景暗度"), S::appearance, &Settings::dim, 0, 0.85, "dimValueLabel"),
        switchRow("animateButton", QStringLiteral("页面滑动动画"), S::appearance, &Settings::animate),
        switchRow("labelsButton", QStringLiteral("显示应用名称"), S::appearance, &Settings::showLabels),
        switchRow("hiddenButton", QStringLiteral("显示已隐藏应用"), S::appearance, &Settings::showHidden),
        switchRow("launchpadNamesButton", QStringLiteral("使用系统启动器的名称"), S::appearance, &Settings::useLaunchpadNames,
                  [](SettingsContext &context, const Settings &chosen) {
                      // The names come from the scan.
                      context.host().rescan();
                      // The status follows the rescan. The tellSwitch report is built here and
                      // called at once with the same context and settings.
                      tellSwitch(&Settings::useLaunchpadNames,
                                 QStringLiteral("名称取自系统启动器的数据库；本系统没有该数据库，应用保持自带名称。"),
                                 QStringLiteral("已改用应用自带名称；在系统启动器中隐藏的应用仍会显示图标。"))(context, chosen);
                  }),

        // --------------------------------------------------------------- Apps
        switchRow("adoptGridButton", QStringLiteral("采纳来源网格"), S::layoutMaintenance, &Settings::adoptImportGrid,
                  tellSwitch(&Settings::adoptImportGrid,
                             QStringLiteral("导入时仅采纳导入来源记录的网格行列数；本系统没有启动器网格偏好。"),
                             QStringLiteral("导入时保持当前网格设置。"))),
        switchRow("pureUninstallButton", QStringLiteral("默认纯净卸载"), S::uninstall, &Settings::pureUninstall,
                  tellSwitch(&Settings::pureUninstall,
                             QStringLiteral("已默认开启纯净卸载：卸载时一并清理可明确归属的残留文件。"),
                             QStringLiteral("已默认关闭纯净卸载：卸载时只把应用移到回收站。"))),

        // ----------------------------------------------------------- Advanced
        switchRow("eventTapButton", QStringLiteral("键盘与手势监听"), S::input, &Settings::useEventTap,
                  tellSwitch(&Settings::useEventTap,
                             QStringLiteral("已启用键盘与手势监听；关闭后仅用 X11 按键抓取与触发角。"),
                             QStringLiteral("已退回零权限模式：X11 按键抓取 + 触发角。"))),
        switchRow("hideOnSystemButton", QStringLiteral("系统事件时收起"), S::input, &Settings::hideOnSystemEvents,
                  tellSwitch(&Settings::hideOnSystemEvents, QStringLiteral("锁屏、休眠、显示桌面时会自动收起 Tessellon。"),
                             QStringLiteral("系统事件不再自动收起 Tessellon。"))),
    };
}

} // namespace

// The table is built on the first call only; C++ makes that start-up of a function-local static
// run once. Every caller shares the same rows, which live until the program exits.
const std::vector<SettingRow> &settingsTable()
{
    static const std::vector<SettingRow> table = makeTable();
    return table;
}

// The preset's label goes through KeyWords::forDisplay, as on the pop-up, so the message names the
// key the way the list shows it.
QString hotKeyTakenText(Settings::HotKeyPreset preset)
{
    // Says what to do as well: the key stays the other program's until one
    // of the two gives it up, which nothing here can make happen.
    return L(QStringLiteral("全局快捷键 %@ 已被其他程序占用，未能设置；请另选一个快捷键"),
             KeyWords::forDisplay(preset.label()));
}

QString percentText(double value)
{
    // A fraction becomes a whole percent: 0.16 gives "16%". The `%%` writes the percent sign.
    return QString::asprintf("%.0f%%", value * 100);
}
