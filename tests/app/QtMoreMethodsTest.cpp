// The "More methods" group on real widgets (offscreen): its chooser holds the whole table by
// family, a choice or a change of its spins shows the method as a button does, and the dialog's
// own controls keep their places and their behaviour.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QtTest>
#include <map>
#include <memory>
#include <set>

#include "app/MoreMethodsGroup.h"
#include "app/QuenbyDlg.h"
#include "app/ShownMethodLine.h"
#include "pipeline/MethodCodes.h"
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

}  // namespace

class QtMoreMethodsTest : public QObject {
    Q_OBJECT

private:
    QWidget* Item(int id) const { return m_window->Item(id); }
    QComboBox* Chooser() const { return m_window->findChild<QComboBox*>("moreMethod"); }
    QSpinBox* LevelLadder() const { return m_window->findChild<QSpinBox*>("moreLevels"); }
    QSpinBox* Strength() const { return m_window->findChild<QSpinBox*>("moreStrength"); }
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
            QVERIFY2(
                Shown() == Expected({&method, method.TakesLevelCount() ? 5 : 0, false, options}),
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

    // The template's controls stay where they were, the window only widens, and the buttons,
    // fields and gray box behave as before while the chooser follows them.
    void theDialogsOwnControlsAreUnchanged() {
        Open(false);
        std::map<int, QRect> bare;
        for (const ui::dialog::ControlTemplate& control : QuenbyDialogTemplate().controls)
            if (control.id != -1) bare[control.id] = Item(control.id)->geometry();
        const QSize bareSize = m_window->size();
        m_window.reset();
        m_dlg.reset();

        Open(true);
        QCOMPARE(m_dlg->m_nMethod, 101);
        for (const auto& [id, at] : bare) QCOMPARE(Item(id)->geometry(), at);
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
