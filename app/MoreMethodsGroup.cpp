// The chooser's families come from the table in its order, so a new row finds its place (or a
// family of its own) without a change here.
#include "app/MoreMethodsGroup.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "app/QuenbyDlg.h"
#include "halftone/BuiltInPalettes.h"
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

// How the group offers an option with a check box: its text, its tip and the flag of the dialog's
// settings it sets; no flag for the strength, which has a spin of its own.
struct FlagControl {
    const char* text;
    const char* tip;
    bool* flag;
};
FlagControl FlagOf(CQuenbyDlg::MoreSettings& more, pipeline::MethodOption option) {
    // No default: a new option must say here how the group offers it.
    switch (option) {
        case pipeline::MethodOption::kSerpentine:
            return {"Se&rpentine", "Odd rows scanned from right to left, the filter mirrored",
                    &more.options.serpentine};
        case pipeline::MethodOption::kLinear:
            return {"Linear l&ight", "Values and errors measured in linear light",
                    &more.options.linear};
        case pipeline::MethodOption::kLuma:
            return {"L&uma", "The gray by luminance rather than the mean of the channels",
                    &more.options.luma};
        case pipeline::MethodOption::kDevice:
            return {"&Device", "Each index's device colour, for a palette that has them",
                    &more.device};
        case pipeline::MethodOption::kStrength:
            break;
    }
    return {nullptr, nullptr, nullptr};
}

// Whether the shown method can have option now: it takes it, and the device colours need a
// palette that has them.
bool Offers(const CQuenbyDlg& dialog, const MethodInfo* method, pipeline::MethodOption option) {
    if (!method || !method->Takes(option)) return false;
    if (option == pipeline::MethodOption::kDevice)
        return dialog.m_more.palette && !dialog.m_more.palette->device.empty();
    return true;
}

QString ObjectNameOf(std::string_view option) {
    QString name = ui::qt::ToQString(option);
    name[0] = name[0].toUpper();
    return QStringLiteral("more") + name;
}

// A strip of the palette's colours in their order, framed so that white shows on white.
constexpr QSize kSwatchSize{48, 12};
QIcon Swatch(const halftone::Palette& palette) {
    QImage strip(kSwatchSize, QImage::Format_RGB32);
    const std::size_t count = palette.colours.size();
    strip.fill(Qt::lightGray);
    for (int x = 0; count > 0 && x < strip.width(); ++x) {
        const halftone::Rgb& c =
            palette.colours[std::size_t(x) * count / std::size_t(strip.width())];
        for (int y = 0; y < strip.height(); ++y) strip.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
    QPainter painter(&strip);
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(0, 0, strip.width() - 1, strip.height() - 1);
    painter.end();
    return QIcon(QPixmap::fromImage(strip));
}

// The palette chooser's rows: the built-in palettes, then the last palette read from a file
// once there is one, then "From file…".
class PaletteRows {
public:
    explicit PaletteRows(QComboBox& chooser) : m_chooser(chooser) {
        for (const halftone::BuiltInPalette& builtIn : halftone::BuiltInPalettes())
            Add(std::make_shared<halftone::Palette>(builtIn.palette),
                ui::qt::ToQString(builtIn.description));
        m_builtIn = m_palettes.size();
        m_chooser.addItem(QStringLiteral("From file…"));
        m_chooser.setItemData(FileRow(),
                              QStringLiteral("Read a palette file: GIMP, hex, or a "
                                             "picture of at most 256 colours"),
                              Qt::ToolTipRole);
    }
    bool IsFileRow(int row) const { return row == FileRow(); }
    std::shared_ptr<const halftone::Palette> PaletteOf(int row) const {
        return row >= 0 && std::size_t(row) < m_palettes.size() ? m_palettes[std::size_t(row)]
                                                                : nullptr;
    }
    // Shows palette as chosen: its row, or the file's row, which it then takes.
    void Select(const std::shared_ptr<const halftone::Palette>& palette) {
        const QSignalBlocker blocker(m_chooser);
        if (!palette) return m_chooser.setCurrentIndex(-1);
        // By value: the dialog's first palette is a copy of the first built-in one.
        for (std::size_t row = 0; row < m_palettes.size(); ++row)
            if (*m_palettes[row] == *palette) return m_chooser.setCurrentIndex(int(row));
        if (m_palettes.size() > m_builtIn) {
            m_palettes.pop_back();
            m_chooser.removeItem(int(m_builtIn));
        }
        Add(palette, QStringLiteral("from a file"));
        m_chooser.setCurrentIndex(int(m_builtIn));
    }

private:
    int FileRow() const { return int(m_palettes.size()); }
    void Add(std::shared_ptr<const halftone::Palette> palette, const QString& tip) {
        const int row = int(m_palettes.size());
        m_chooser.insertItem(row, Swatch(*palette), ui::qt::ToQString(palette->name));
        m_chooser.setItemData(
            row, QStringLiteral("%1 (%2 colours)").arg(tip).arg(palette->colours.size()),
            Qt::ToolTipRole);
        m_palettes.push_back(std::move(palette));
    }

    QComboBox& m_chooser;
    std::vector<std::shared_ptr<const halftone::Palette>> m_palettes;  // by row
    std::size_t m_builtIn = 0;
};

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
    form->addRow(QStringLiteral("&Levels N"), levels);

    // The options, each enabled while the method shown takes it: the strength a spin, the others
    // check boxes two to a row, each bound to its setting of m_more.
    auto* strength = new QSpinBox(group);
    strength->setObjectName(ObjectNameOf("strength"));
    strength->setRange(0, halftone::kFullStrength);
    strength->setSuffix(QStringLiteral(" %"));
    strength->setValue(dialog.m_more.options.strength);
    strength->setKeyboardTracking(false);
    strength->setToolTip(QStringLiteral("The share of each error passed on; the rest is dropped"));
    form->addRow(QStringLiteral("&Strength"), strength);
    std::vector<std::pair<pipeline::MethodOption, QWidget*>> controls;
    auto* flags = new QGridLayout;
    for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames) {
        if (option.option == pipeline::MethodOption::kStrength) {
            controls.emplace_back(option.option, strength);
            continue;
        }
        const FlagControl control = FlagOf(dialog.m_more, option.option);
        if (!control.flag) continue;  // an option with a value needs a control of its own
        auto* box = new QCheckBox(QString::fromUtf8(control.text), group);
        box->setObjectName(ObjectNameOf(option.name));
        box->setToolTip(QString::fromUtf8(control.tip));
        box->setChecked(*control.flag);
        const int at = flags->count();
        flags->addWidget(box, at / 2, at % 2);
        controls.emplace_back(option.option, box);
    }
    form->addRow(flags);

    auto* palette = new QComboBox(group);
    palette->setObjectName(QStringLiteral("morePalette"));
    palette->setIconSize(kSwatchSize);
    palette->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto rows = std::make_shared<PaletteRows>(*palette);
    palette->setMinimumContentsLength(8);
    palette->view()->setMinimumWidth(palette->view()->sizeHintForColumn(0) + 24);
    // Across the label column too, so that the longer names show without widening the window.
    auto* paletteRow = new QHBoxLayout;
    auto* paletteLabel = new QLabel(QStringLiteral("&Palette"), group);
    paletteLabel->setBuddy(palette);
    paletteRow->addWidget(paletteLabel);
    paletteRow->addWidget(palette, 1);
    form->addRow(paletteRow);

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
    for (const auto& [option, control] : controls)
        if (auto* box = qobject_cast<QCheckBox*>(control))
            QObject::connect(box, &QCheckBox::toggled, group,
                             [&dialog, chosen, option = option](bool on) {
                                 *FlagOf(dialog.m_more, option).flag = on;
                                 dialog.ShowMethod(chosen());
                             });
    const auto follow = [chooser, levels, controls, palette, rows, &dialog] {
        const int code = dialog.m_nMethod;
        const QSignalBlocker blocker(chooser);
        chooser->setCurrentIndex(RowOf(*chooser, code));
        const MethodInfo* method = pipeline::FindMethod(code);
        levels->setEnabled(CQuenbyDlg::TakesMoreLevels(code));
        for (const auto& [option, control] : controls) {
            control->setEnabled(Offers(dialog, method, option));
            // The settings as the dialog holds them, however they were set.
            if (auto* box = qobject_cast<QCheckBox*>(control)) {
                const QSignalBlocker quiet(box);
                box->setChecked(*FlagOf(dialog.m_more, option).flag);
            }
        }
        palette->setEnabled(method && method->NeedsPalette());
        rows->Select(dialog.m_more.palette);
    };
    // A palette read from a file takes the file's row; one that cannot be used leaves the
    // chooser on the palette there was.
    QObject::connect(palette, &QComboBox::activated, group, [rows, &dialog, follow](int row) {
        if (rows->IsFileRow(row)) {
            dialog.OnChoosePaletteFile();
            follow();
        } else if (auto chosenPalette = rows->PaletteOf(row)) {
            dialog.ChoosePalette(std::move(chosenPalette));
        }
    });
    follow();
    dialog.AddDisplayObserver(follow);

    // Level with the first row of method buttons.
    int top = INT_MAX;
    for (const resources::MethodButton& button : resources::MethodButtons())
        if (const QWidget* item = window.Item(button.id)) top = std::min(top, item->y());
    window.AddBeside(group, top == INT_MAX ? 0 : top);
    return group;
}
