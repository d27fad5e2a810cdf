// The "More methods" group on real widgets (offscreen): its chooser holds the whole table by
// family, a choice or a change of its spins, boxes and palettes shows the method as a button does
// and as quenby-render renders it, and the dialog's own controls keep their places and their
// behaviour.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QtTest>
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "app/MoreMethodsGroup.h"
#include "app/QuenbyDlg.h"
#include "app/ShownMethodLine.h"
#include "halftone/BuiltInPalettes.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/PaletteChoice.h"
#include "pipeline/TakenOptions.h"
#include "resources/QuenbyDialog.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/app/QtDialogTestSupport.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrame.h"

using namespace resources;
using ui::qt::QtDialogWindow;

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The first method of the table the predicate holds for.
template <typename Predicate>
const pipeline::MethodInfo* FirstMethod(Predicate predicate) {
    for (const pipeline::MethodInfo& method : pipeline::Methods())
        if (predicate(method)) return &method;
    return nullptr;
}

// The palette quenby-render's --palette gives for text.
std::shared_ptr<const halftone::Palette> CliPalette(const std::string& text) {
    return pipeline::PaletteOfName(text).palette;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

class QtMoreMethodsTest : public QObject {
    Q_OBJECT

private:
    QWidget* Item(int id) const { return m_window->Item(id); }
    QComboBox* Chooser() const { return m_window->findChild<QComboBox*>("moreMethod"); }
    QSpinBox* LevelLadder() const { return m_window->findChild<QSpinBox*>("moreLevels"); }
    QSpinBox* Strength() const { return m_window->findChild<QSpinBox*>("moreStrength"); }
    QLabel* Line() const { return m_window->findChild<QLabel*>(QStringLiteral("shownMethod")); }
    QComboBox* Palettes() const { return m_window->findChild<QComboBox*>("morePalette"); }
    // The control of an option, named after its spelling: "moreLuma".
    QWidget* Control(std::string_view option) const {
        QString name = Q(option);
        name[0] = name[0].toUpper();
        return m_window->findChild<QWidget*>(QStringLiteral("more") + name);
    }
    surface::Size FrameSize() const {
        return {Item(kRightFrame)->width(), Item(kRightFrame)->height()};
    }
    std::vector<surface::Pixel> Shown() const {
        return dialog_testing::ShownInner(*Item(kRightFrame), FrameSize());
    }
    std::vector<surface::Pixel> Expected(const pipeline::RenderSpec& renderSpec) const {
        return dialog_testing::ExpectedInner(FrameSize(), renderSpec);
    }
    // Picks code in the chooser as a person would: the list's row, then its activation.
    void Choose(int code) {
        const int row = Chooser()->findData(code);
        QVERIFY(row >= 0);
        Chooser()->setCurrentIndex(row);
        emit Chooser()->activated(row);
    }

    // The widgets Tab may visit, in the window's focus chain from the focus at the start, once
    // round: their control ids, -1 for widgets that are not the template's.
    std::vector<int> TabChain() const {
        std::map<const QWidget*, int> ids;
        for (const ui::dialog::ControlTemplate& control : QuenbyDialogTemplate().controls)
            if (control.id != -1) ids[Item(control.id)] = control.id;
        std::vector<int> chain;
        QWidget* const start = m_window->focusWidget();
        QWidget* at = start;
        do {
            if (at->focusPolicy() & Qt::TabFocus) chain.push_back(ids.count(at) ? ids[at] : -1);
            at = at->nextInFocusChain();
        } while (at && at != start);
        return chain;
    }
    // Picks a palette row by its text, as Choose does.
    void ChoosePalette(const QString& text) {
        const int row = Palettes()->findText(text);
        QVERIFY2(row >= 0, qPrintable(text));
        Palettes()->setCurrentIndex(row);
        emit Palettes()->activated(row);
    }
    // "From file…", the file chooser answering path (empty: cancelled).
    void ChoosePaletteFile(const std::string& path) {
        m_window->SetFileChooser([path](QWidget*, bool, const QString&, const QString&,
                                        const QString&) { return QString::fromStdString(path); });
        ChoosePalette(QStringLiteral("From file\u2026"));
    }

    void Open(bool group) {
        m_dlg = std::make_unique<CQuenbyDlg>(ui::dialog::IconHandle{kMainIcon});
        m_window = std::make_unique<QtDialogWindow>(*m_dlg);
        dialog_testing::RecordMessages(*m_window, m_messages);
        AddShownMethodLine(*m_window, *m_dlg);
        if (group) QVERIFY(AddMoreMethodsGroup(*m_window, *m_dlg));
        QVERIFY(dialog_testing::OpenAndShow(*m_window));
        QTRY_VERIFY(m_window->Frame(kRightFrame)->Picture());
    }

    std::unique_ptr<dialog_testing::PictureFolder> m_folder;
    std::unique_ptr<CQuenbyDlg> m_dlg;
    std::unique_ptr<QtDialogWindow> m_window;
    QStringList m_messages;

private slots:
    void init() {
        m_folder = std::make_unique<dialog_testing::PictureFolder>(dialog_testing::TestPicture());
        m_messages.clear();
    }

    void cleanup() {
        m_window.reset();
        m_dlg.reset();
        m_folder.reset();
    }

    // Each row once, under the heading of its family; each family heads one stretch and cannot
    // be chosen itself.
    void theChooserListsEveryMethodByFamily() {
        Open(true);
        const auto* model = qobject_cast<const QStandardItemModel*>(Chooser()->model());
        QVERIFY(model);
        std::map<int, QString> familyOf;  // code -> the heading above it
        std::set<QString> headings;
        QString heading;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QStandardItem* item = model->item(row);
            const QVariant code = item->data(Qt::UserRole);
            if (!code.isValid()) {
                heading = item->text();
                QVERIFY2(headings.insert(heading).second, qPrintable(heading));
                QVERIFY(!(item->flags() & Qt::ItemIsSelectable));
                continue;
            }
            QVERIFY2(familyOf.emplace(code.toInt(), heading).second, qPrintable(item->text()));
            QVERIFY(item->isEnabled());
        }
        QCOMPARE(familyOf.size(), pipeline::Methods().size());
        for (const pipeline::MethodInfo& method : pipeline::Methods())
            QCOMPARE(familyOf.at(method.code), Q(FamilyOf(method)));
        // Kind, output and count all part families.
        QVERIFY(headings.size() >= 4);
    }

    // Every method of the table, chosen, is shown as its render with the group's settings.
    void choosingAMethodShowsIt() {
        Open(true);
        LevelLadder()->setValue(5);
        Strength()->setValue(60);
        for (const int field : {kBayerField, kFsField, kSierraField})
            qobject_cast<QLineEdit*>(Item(field))->setText(QStringLiteral("5"));
        for (const pipeline::MethodInfo& method : pipeline::Methods()) {
            Choose(method.code);
            QCOMPARE(m_dlg->m_nMethod, method.code);
            halftone::MethodOptions options;
            if (method.TakesStrength()) options.strength = 60;
            // The palette methods with the chooser's first palette.
            const auto palette = method.NeedsPalette()
                                     ? CliPalette(halftone::BuiltInPalettes().front().palette.name)
                                     : nullptr;
            QVERIFY2(Shown() == Expected({&method, method.TakesLevelCount() ? 5 : 0, false, options,
                                          palette}),
                     qPrintable(QString::number(method.code)));
            QCOMPARE(LevelLadder()->isEnabled(), CQuenbyDlg::TakesMoreLevels(method.code));
            QCOMPARE(Strength()->isEnabled(), method.TakesStrength());
        }
        QVERIFY(m_messages.isEmpty());
    }

    // A step of either spin shows the chosen method again with the new value, and the line and
    // the title say it.
    void theSpinsShowTheChosenMethodAgain() {
        Open(true);
        const pipeline::MethodInfo* method = FirstMethod([](const pipeline::MethodInfo& m) {
            return CQuenbyDlg::TakesMoreLevels(m.code) && m.TakesStrength();
        });
        QVERIFY(method);
        Choose(method->code);
        const struct Case {
            QSpinBox* (QtMoreMethodsTest::*spin)() const;
            int value;
            std::int32_t levels, strength;
        } cases[] = {{&QtMoreMethodsTest::LevelLadder, 7, 7, 100},
                     {&QtMoreMethodsTest::Strength, 40, 7, 40},
                     {&QtMoreMethodsTest::LevelLadder, 3, 3, 40}};
        const QLabel* line = m_window->findChild<QLabel*>(QStringLiteral("shownMethod"));
        QVERIFY(line);
        for (const Case& c : cases) {
            const std::vector<surface::Pixel> before = Shown();
            (this->*c.spin)()->stepBy(c.value - (this->*c.spin)()->value());
            QCOMPARE(m_dlg->m_nMethod, method->code);
            QCOMPARE(m_dlg->Shown().levelCount, c.levels);
            QCOMPARE(m_dlg->Shown().options.strength, c.strength);
            QVERIFY(Shown() == Expected({method, c.levels, false, {c.strength}}));
            QVERIFY(Shown() != before);
            QString caption = Q(method->caption) + QStringLiteral(" = %1").arg(c.levels);
            if (c.strength != halftone::kFullStrength)
                caption += QStringLiteral(", strength %1 %").arg(c.strength);
            QVERIFY2(line->text().startsWith(caption + QStringLiteral(" \u00b7")),
                     qPrintable(line->text()));
            QCOMPARE(m_window->windowTitle(), caption + QStringLiteral(" \u2014 Quenby"));
        }
        QVERIFY(m_messages.isEmpty());
    }

    // Each option's control is enabled exactly while the method shown takes it (the device
    // colours while its palette has them too), the palette chooser while it is a palette method;
    // a box switches its own option alone, and the method is shown with it.
    void theControlsFollowTheTable() {
        Open(true);
        QVERIFY(Palettes());
        for (const char* palette : {"acep7-measured", "acep7"}) {
            ChoosePalette(QString::fromUtf8(palette));
            const bool device = !CliPalette(palette)->device.empty();
            for (const pipeline::MethodInfo& method : pipeline::Methods()) {
                Choose(method.code);
                for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames) {
                    const QWidget* control = Control(option.name);
                    QVERIFY2(control, option.name.data());
                    const bool offered =
                        method.Takes(option.option) &&
                        (option.option != pipeline::MethodOption::kDevice || device);
                    QVERIFY2(
                        control->isEnabled() == offered,
                        qPrintable(QStringLiteral("%1 %2").arg(method.code).arg(Q(option.name))));
                }
                QCOMPARE(Palettes()->isEnabled(), method.NeedsPalette());
            }
        }
        ChoosePalette(QStringLiteral("acep7-measured"));
        int boxes = 0;
        for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames) {
            auto* box = qobject_cast<QCheckBox*>(Control(option.name));
            const pipeline::MethodInfo* method =
                FirstMethod([&](const pipeline::MethodInfo& m) { return m.Takes(option.option); });
            if (!box || !method) continue;  // the strength's spin, or an option no row takes yet
            ++boxes;
            Choose(method->code);
            const std::vector<surface::Pixel> before = Shown();
            box->click();
            QCOMPARE(m_dlg->m_nMethod, method->code);
            for (const pipeline::MethodOptionName& other : pipeline::kMethodOptionNames)
                QVERIFY2(pipeline::OptionWords(m_dlg->Shown(), other.option).empty() !=
                             (other.option == option.option),
                         qPrintable(Q(option.name) + QLatin1Char(' ') + Q(other.name)));
            QVERIFY(Shown() == Expected(m_dlg->Shown()));
            QVERIFY(Shown() != before);
            box->click();
            QVERIFY(Shown() == before);
        }
        QVERIFY(boxes >= 3);
        // The boxes show the dialog's settings however they were set.
        m_dlg->m_more.device = true;
        m_dlg->ShowMethod(m_dlg->m_nMethod);
        QVERIFY(qobject_cast<QCheckBox*>(Control("device"))->isChecked());
        QVERIFY(m_messages.isEmpty());
    }

    // Every palette of the chooser, with every palette method, gives the bytes quenby-render
    // renders with --palette of its name; a strip of its colours beside each name.
    void aPaletteChoiceRendersAsTheCommandLine() {
        Open(true);
        const std::vector<halftone::BuiltInPalette> builtIn = halftone::BuiltInPalettes();
        QCOMPARE(Palettes()->count(), int(builtIn.size()) + 1);
        for (std::size_t row = 0; row < builtIn.size(); ++row) {
            QCOMPARE(Palettes()->itemText(int(row)), Q(builtIn[row].palette.name));
            QVERIFY(!Palettes()->itemIcon(int(row)).isNull());
        }
        int methods = 0;
        for (const pipeline::MethodInfo& method : pipeline::Methods()) {
            if (!method.NeedsPalette()) continue;
            ++methods;
            Choose(method.code);
            ChoosePalette(Q(builtIn.back().palette.name));  // so that the first one changes it
            std::vector<surface::Pixel> before = Shown();
            for (const halftone::BuiltInPalette& palette : builtIn) {
                ChoosePalette(Q(palette.palette.name));
                QCOMPARE(m_dlg->m_nMethod, method.code);
                QVERIFY2(
                    Shown() == Expected({&method, 0, false, {}, CliPalette(palette.palette.name)}),
                    palette.palette.name.data());
                QVERIFY2(Shown() != before, palette.palette.name.data());
                before = Shown();
                QVERIFY2(m_window->windowTitle().contains(QStringLiteral(", palette ") +
                                                          Q(palette.palette.name)),
                         qPrintable(m_window->windowTitle()));
                QVERIFY2(
                    Line()->text().contains(QStringLiteral(", palette %1 \u00b7 %2 palette colours")
                                                .arg(Q(palette.palette.name))
                                                .arg(palette.palette.colours.size())),
                    qPrintable(Line()->text()));
            }
        }
        QVERIFY(methods > 0);
        QVERIFY(m_messages.isEmpty());
    }

    // A palette file takes the row after the built-in ones and renders as --palette FILE does; one
    // that cannot be used, each time it is chosen, keeps the palette there was and says why,
    // naming the file; a cancelled chooser changes nothing.
    void aPaletteFileIsUsedOrRefusedWithItsReason() {
        Open(true);
        const pipeline::MethodInfo* method =
            FirstMethod([](const pipeline::MethodInfo& m) { return m.NeedsPalette(); });
        QVERIFY(method);
        Choose(method->code);
        ChoosePalette(QStringLiteral("acep7"));
        WriteText("bad.gpl", "GIMP Palette\n0 0 0 black\n300 0 0 too red\n");
        WriteText("three.hex", "ff0000\n00ff00\n0000ff\n");
        const struct Case {
            std::string path;
            QString reason;   // in the message; empty when the file is used
            QString palette;  // shown after
        } cases[] = {{"bad.gpl", QStringLiteral("line 3"), QStringLiteral("acep7")},
                     {"bad.gpl", QStringLiteral("line 3"), QStringLiteral("acep7")},
                     {"missing.gpl", QStringLiteral("missing.gpl"), QStringLiteral("acep7")},
                     {"three.hex", {}, QStringLiteral("three")},
                     {"bad.gpl", QStringLiteral("line 3"), QStringLiteral("three")},
                     {"", {}, QStringLiteral("three")}};
        for (const Case& c : cases) {
            const std::vector<surface::Pixel> before = Shown();
            const std::shared_ptr<const halftone::Palette> kept = m_dlg->m_more.palette;
            m_messages.clear();
            ChoosePaletteFile(c.path);
            QCOMPARE(Palettes()->currentText(), c.palette);
            QCOMPARE(Q(m_dlg->m_more.palette->name), c.palette);
            if (c.reason.isEmpty()) {
                QVERIFY(m_messages.isEmpty());
                if (c.path.empty()) continue;
                QCOMPARE(Palettes()->currentIndex(), int(halftone::BuiltInPalettes().size()));
                QVERIFY(Shown() == Expected({method, 0, false, {}, CliPalette("./" + c.path)}));
                QVERIFY(Shown() != before);
                continue;
            }
            QCOMPARE(m_messages.size(), 1);
            QVERIFY2(m_messages[0].contains(Q(c.path) + QStringLiteral(": ")) &&
                         m_messages[0].contains(c.reason) &&
                         m_messages[0].contains(QStringLiteral("stays ") + c.palette),
                     qPrintable(m_messages[0]));
            QCOMPARE(m_dlg->m_more.palette, kept);
            QVERIFY(Shown() == before);
        }
        // A built-in palette and back: the file's row stays.
        ChoosePalette(QStringLiteral("bw"));
        ChoosePalette(QStringLiteral("three"));
        QVERIFY(Shown() == Expected({method, 0, false, {}, CliPalette("./three.hex")}));
    }

    // The template's controls stay where they were, the window only widens, and the buttons,
    // fields and gray box behave as before while the chooser follows them.
    void theDialogsOwnControlsAreUnchanged() {
        Open(false);
        std::map<int, QRect> bare;
        for (const ui::dialog::ControlTemplate& control : QuenbyDialogTemplate().controls)
            if (control.id != -1) bare[control.id] = Item(control.id)->geometry();
        const QSize bareSize = m_window->size();
        const std::vector<int> bareTabs = TabChain();
        m_window.reset();
        m_dlg.reset();

        Open(true);
        QCOMPARE(m_dlg->m_nMethod, 101);
        for (const auto& [id, at] : bare) QCOMPARE(Item(id)->geometry(), at);
        // The group's controls come after the template's in the tab order, not among them.
        const std::vector<int> tabs = TabChain();
        QVERIFY(bareTabs.size() > 20 && tabs.size() > bareTabs.size());
        QVERIFY(std::equal(bareTabs.begin(), bareTabs.end(), tabs.begin()));
        QCOMPARE(m_window->height(), bareSize.height());
        QVERIFY(m_window->width() > bareSize.width());
        const QWidget* group = m_window->findChild<QGroupBox*>(QStringLiteral("moreMethods"));
        QVERIFY(group->geometry().right() < m_window->width());
        for (const auto& [id, at] : bare) QVERIFY(group->x() > at.right());
        QCOMPARE(Chooser()->currentData().toInt(), 101);

        // A method button, then the gray box.
        QTest::mouseClick(Item(MethodButtonId(2)), Qt::LeftButton);
        QCOMPARE(m_dlg->m_nMethod, 2);
        QCOMPARE(Chooser()->currentData().toInt(), 2);
        QTest::mouseClick(Item(kGrayscaleBox), Qt::LeftButton);
        QVERIFY(Shown() == Expected({pipeline::FindMethod(2), 0, true}));
        QTest::mouseClick(Item(kGrayscaleBox), Qt::LeftButton);

        // A field's spin shows its method with its own count, whatever the group's.
        LevelLadder()->setValue(9);
        qobject_cast<QLineEdit*>(Item(kSierraField))->setText(QStringLiteral("5"));
        QTest::keyClick(Item(kSierraField), Qt::Key_Up);
        QCOMPARE(m_dlg->m_nMethod, 300);
        QCOMPARE(m_dlg->m_nSierraLevels, 6);
        QVERIFY(Shown() == Expected({pipeline::FindMethod(300), 6, false}));
        QCOMPARE(Chooser()->currentData().toInt(), 300);
        QVERIFY(!LevelLadder()->isEnabled());
        QVERIFY(m_messages.isEmpty());
    }
};

QTEST_MAIN(QtMoreMethodsTest)
#include "QtMoreMethodsTest.moc"
