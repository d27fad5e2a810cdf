// The chooser's families come from the table in its order, so a new row finds its place (or a
// family of its own) without a change here.
#include "app/MoreMethodsGroup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <algorithm>
#include <climits>
#include <vector>

#include "app/QuenbyDlg.h"
#include "pipeline/Display.h"
#include "resources/QuenbyDialog.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtText.h"

namespace {

using pipeline::MethodInfo;

constexpr int kCodeRole = Qt::UserRole;

void FillChooser(QComboBox& chooser) {
    std::vector<std::string> families;
    for (const MethodInfo& method : pipeline::Methods()) {
        const std::string family = FamilyOf(method);
        if (std::find(families.begin(), families.end(), family) == families.end())
            families.push_back(family);
    }
    auto* model = new QStandardItemModel(&chooser);
    for (const std::string& family : families) {
        // A heading, not a choice.
        auto* heading = new QStandardItem(ui::qt::ToQString(family));
        heading->setFlags(Qt::NoItemFlags);
        QFont font = chooser.font();
        font.setBold(true);
        heading->setFont(font);
        model->appendRow(heading);
        for (const MethodInfo& method : pipeline::Methods()) {
            if (FamilyOf(method) != family) continue;
            auto* item =
                new QStandardItem(QStringLiteral("  ") + ui::qt::ToQString(method.caption));
            item->setData(method.code, kCodeRole);
            item->setToolTip(ui::qt::ToQString(method.description));
            model->appendRow(item);
        }
    }
    chooser.setModel(model);
}

// The chooser's row of code; -1 when it has none.
int RowOf(const QComboBox& chooser, int code) {
    return chooser.findData(code, kCodeRole);
}

}  // namespace

std::string FamilyOf(const MethodInfo& method) {
    std::string family = method.Diffuses() ? "Error diffusion" : "Threshold";
    family += method.output == pipeline::OutputKind::kBlackAndWhite ? " \u00b7 black and white"
                                                                    : " \u00b7 per channel";
    if (method.output == pipeline::OutputKind::kPerChannel)
        family += method.TakesLevelCount() ? " \u00b7 N levels" : " \u00b7 fixed levels";
    return family;
}

QGroupBox* AddMoreMethodsGroup(ui::qt::QtDialogWindow& window, CQuenbyDlg& dialog) {
    auto* group = new QGroupBox(QStringLiteral("More methods"));
    group->setObjectName(QStringLiteral("moreMethods"));
    auto* form = new QFormLayout(group);

    auto* chooser = new QComboBox(group);
    chooser->setObjectName(QStringLiteral("moreMethod"));
    // Narrow in the window; the list opens as wide as its longest heading.
    chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chooser->setMinimumContentsLength(14);
    FillChooser(*chooser);
    chooser->view()->setMinimumWidth(chooser->view()->sizeHintForColumn(0) + 24);
    form->addRow(QStringLiteral("&Method"), chooser);

    // Typing takes effect on Enter or when the focus leaves, not at every digit.
    auto* levels = new QSpinBox(group);
    levels->setObjectName(QStringLiteral("moreLevels"));
    levels->setRange(pipeline::kMinLevelCount, pipeline::kMaxLevelCount);
    levels->setValue(dialog.m_more.levelCount);
    levels->setKeyboardTracking(false);
    levels->setToolTip(
        QStringLiteral("The level count N of the methods without a field of their "
                       "own: N + 1 values per channel"));
    form->addRow(QStringLiteral("&LevelLadder N"), levels);

    // The options, each enabled for the methods that take it. Serpentine, linear light and luma
    // join here as check boxes, each bound to its member of m_more.options as the strength is.
    auto* strength = new QSpinBox(group);
    strength->setObjectName(QStringLiteral("moreStrength"));
    strength->setRange(0, halftone::kFullStrength);
    strength->setSuffix(QStringLiteral(" %"));
    strength->setValue(dialog.m_more.options.strength);
    strength->setKeyboardTracking(false);
    strength->setToolTip(QStringLiteral("The share of each error passed on; the rest is dropped"));
    form->addRow(QStringLiteral("&Strength"), strength);

    // The method the group's changes show: the one chosen, else the one shown.
    const auto chosen = [chooser, &dialog] {
        const QVariant code = chooser->currentData(kCodeRole);
        return code.isValid() ? code.toInt() : dialog.m_nMethod;
    };
    QObject::connect(chooser, &QComboBox::activated, group, [chooser, &dialog](int row) {
        const QVariant code = chooser->itemData(row, kCodeRole);
        if (code.isValid()) dialog.ShowMethod(code.toInt());
    });
    QObject::connect(levels, &QSpinBox::valueChanged, group, [&dialog, chosen](int value) {
        dialog.m_more.levelCount = value;
        dialog.ShowMethod(chosen());
    });
    QObject::connect(strength, &QSpinBox::valueChanged, group, [&dialog, chosen](int value) {
        dialog.m_more.options.strength = value;
        dialog.ShowMethod(chosen());
    });
    const auto follow = [chooser, levels, strength, &dialog] {
        const int code = dialog.m_nMethod;
        const QSignalBlocker blocker(chooser);
        chooser->setCurrentIndex(RowOf(*chooser, code));
        const MethodInfo* method = pipeline::FindMethod(code);
        levels->setEnabled(CQuenbyDlg::TakesMoreLevels(code));
        strength->setEnabled(method && method->TakesStrength());
    };
    follow();
    dialog.AddDisplayObserver(follow);

    // Level with the first row of method buttons.
    int top = INT_MAX;
    for (const resources::MethodButton& button : resources::MethodButtons())
        if (const QWidget* item = window.Item(button.id)) top = std::min(top, item->y());
    window.AddBeside(group, top == INT_MAX ? 0 : top);
    return group;
}
