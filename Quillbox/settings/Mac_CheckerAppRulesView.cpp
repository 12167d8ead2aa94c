/*
 * Shows and edits which applications the checker runs in: a two-segment mode switcher, a caption,
 * the listed applications and an add menu. Clicks only write to the settings store; its two change
 * signals bring showSettings(), which redraws the switcher, the texts and the rows from what the
 * store then holds. The running applications are read again whenever the page is shown, and they
 * supply both the menu's offers and the names of listed ids. Installed applications come from the
 * catalog through a separate chooser dialog. The store is held by reference and must outlive the
 * view.
 */
#include "Quillbox/settings/Mac_CheckerAppRulesView.h"

#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/design/AdaptivePalette.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/PlainButtonStyle.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"
#include "Quillbox/settings/CheckerApplicationChooser.h"
#include "Quillbox/settings/CheckerApplicationIcon.h"
#include "Quillbox/settings/SettingsCard.h"
#include "Quillbox/settings/SettingsText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbox {

namespace {

// One segment of the mode switcher; the selected one sits on the window colour.
class SegmentStyle : public ButtonStyle
{
public:
    // The selection is fixed for the life of a style object, so showSettings() changes it by
    // giving the button a new style.
    explicit SegmentStyle(bool selected)
        : m_selected(selected)
    {
    }

    // The 24 is the 12 of padding on either side from labelPadding(): a label 60 wide gives a
    // segment of 84 by 26.
    QSizeF sizeThatFits(const QSizeF &labelSize) const override { return {labelSize.width() + 24, 26}; }
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override
    {
        const QColor color = (m_selected ? Palette::textPrimary() : Palette::textSecondary()).resolve(scheme);
        return LabelEnvironment::make(scheme, color, 12, FontWeight::medium, state.on);
    }
    ButtonAnimations animations() const override { return {0, 0, 0}; }
    bool isOn() const override { return m_selected; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<SegmentStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &, ColorScheme scheme) const override
    {
        // An unselected segment paints nothing, so the tint of the well behind it shows through.
        if (m_selected)
            painter.fillPath(Shapes::roundedRect(rect, 6), Palette::windowBackground().resolve(scheme));
    }
    QMarginsF labelPadding() const override { return {12, 0, 12, 0}; }
    qreal scale(const ButtonState &) const override { return 1.0; }

private:
    bool m_selected;
};

// Holds untranslated literals. QT_TRANSLATE_NOOP only marks them for the translation tools, and
// tr() looks them up where they are shown, so the context given there must stay the name of the
// view's class.
struct ModeTexts {
    const char *segment;
    const char *caption;
    const char *emptyList;
};

ModeTexts modeTexts(Mac_CheckerAppMode mode)
{
    switch (mode) {
    case Mac_CheckerAppMode::allowlist:
        return {QT_TRANSLATE_NOOP("quillbox::Mac_CheckerAppRulesView", "Only in selected apps"),
                QT_TRANSLATE_NOOP("quillbox::Mac_CheckerAppRulesView", "Quillbox will only check text in these apps."),
                QT_TRANSLATE_NOOP("quillbox::Mac_CheckerAppRulesView",
                                  "Add apps to check — checking is off everywhere else.")};
    case Mac_CheckerAppMode::blocklist:
        // Leaves the switch for the return below it, which also gives the function a result for a
        // value that is neither enumerator.
        break;
    }
    return {QT_TRANSLATE_NOOP("quillbox::Mac_CheckerAppRulesView", "Disable in selected apps"),
            QT_TRANSLATE_NOOP("quillbox::Mac_CheckerAppRulesView",
                              "Quillbox will check text everywhere except these apps."),
            QT_TRANSLATE_NOOP("quillbox::Mac_CheckerAppRulesView", "Checking runs in every app.")};
}

// The position here is the position of the segment on screen and in m_segments; segment() has the
// same order written into it, so the two must change together.
constexpr Mac_CheckerAppMode modes[] = {Mac_CheckerAppMode::blocklist, Mac_CheckerAppMode::allowlist};

} // namespace

Mac_CheckerAppRulesView::Mac_CheckerAppRulesView(Mac_CheckerSettingsStore &settings, Options options, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_options(std::move(options))
    , m_addButton(new StyledButton(PlainButtonStyle(12, FontWeight::medium),
                                   ButtonLabel().symbol(QStringLiteral("plus"), 12).text(tr("Add"))))
    , m_menu(new QMenu(this))
    , m_caption(new QLabel)
    , m_emptyText(new QLabel)
{
    // The catalog must be settled first, because the lookup of this program's own id below already
    // uses it.
    if (!m_options.catalog)
        m_options.catalog = &ApplicationIdResolver::shared();
    if (!m_options.runningApplications)
        m_options.runningApplications = [] { return FrontmostApplicationMonitor::shared().runningApplications(); };
    if (!m_options.ownApplicationId)
        m_options.ownApplicationId = m_options.catalog->applicationId({QCoreApplication::applicationPid(), {}});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 8);
    layout->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    // The well the two segments sit in.
    auto *well = new SettingsCard(
        8, [](ColorScheme scheme) { return withOpacity(Palette::textPrimary().resolve(scheme), 0.05); }, this);
    auto *wellLayout = new QHBoxLayout(well);
    wellLayout->setContentsMargins(2, 2, 2, 2);
    wellLayout->setSpacing(2);
    for (int i = 0; i < 2; ++i) {
        // A constant of its own for each pass, so that the click handler copies the mode of its
        // segment and not the loop index.
        const Mac_CheckerAppMode mode = modes[i];
        // The unselected style is a placeholder until showSettings() runs at the end of the
        // constructor.
        m_segments[i] = new StyledButton(SegmentStyle(false), ButtonLabel().text(tr(modeTexts(mode).segment)), well);
        connect(m_segments[i], &QAbstractButton::clicked, this, [this, mode] { setMode(mode); });
        wellLayout->addWidget(m_segments[i]);
    }
    top->addWidget(well);
    top->addSpacing(8);
    top->addStretch(1);
    m_addButton->setParent(this);
    // The menu is filled at the click and opens with its corner at the button's lower left.
    // popup() returns at once, without waiting for a choice.
    connect(m_addButton, &QAbstractButton::clicked, this,
            [this] { addMenu()->popup(m_addButton->mapToGlobal(QPoint(0, m_addButton->height()))); });
    top->addWidget(m_addButton);
    layout->addLayout(top);

    QFont italic = Fonts::system(11.5);
    italic.setItalic(true);
    m_caption->setParent(this);
    m_caption->setFont(italic);
    m_caption->setWordWrap(true);
    m_emptyText->setParent(this);
    m_emptyText->setFont(Fonts::system(11.5));
    m_emptyText->setWordWrap(true);
    AdaptivePalette::apply(m_caption, {{QPalette::WindowText, Palette::textSecondary()}});
    AdaptivePalette::apply(m_emptyText, {{QPalette::WindowText, Palette::textSecondary(), 0.8}});
    layout->addWidget(m_caption);
    layout->addWidget(m_emptyText);
    // appList() also sets m_listLayout, which showSettings() empties and fills, so this has to
    // come before the first call of it.
    m_list = appList();
    layout->addWidget(m_list);

    // These connections are how the view learns of its own edits too: setMode() and removeApp()
    // touch no widget themselves.
    connect(&m_settings, &Mac_CheckerSettingsStore::appModeChanged, this, &Mac_CheckerAppRulesView::showSettings);
    connect(&m_settings, &Mac_CheckerSettingsStore::selectedBundleIDsChanged, this,
            &Mac_CheckerAppRulesView::showSettings);
    showSettings();
}

// The listed applications' rows go in as the store names them.
QWidget *Mac_CheckerAppRulesView::appList()
{
    auto *list = new QWidget(this);
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    return list;
}

Mac_CheckerAppRulesView::~Mac_CheckerAppRulesView()
{
    // Deletes an open chooser while the members of the view still exist. The pointer is null once
    // a closed dialog has deleted itself, and deleting null does nothing.
    delete m_chooser.data();
}

CheckerApplicationChooser *Mac_CheckerAppRulesView::chooser() const
{
    return m_chooser.data();
}

void Mac_CheckerAppRulesView::setMode(Mac_CheckerAppMode mode)
{
    m_settings.setAppMode(mode);
}

void Mac_CheckerAppRulesView::removeApp(const QString &bundleID)
{
    // The store takes the whole set, so a change is a copy read, altered and written back. An id
    // that is not listed leaves the set as it was.
    QSet<QString> ids = m_settings.selectedBundleIDs();
    ids.remove(bundleID);
    m_settings.setSelectedBundleIDs(ids);
}

void Mac_CheckerAppRulesView::chooseApplication()
{
    // One chooser at a time: asking again brings the open one to the front and keeps the selection
    // made in it.
    if (m_chooser) {
        m_chooser->raise();
        return;
    }
    m_chooser = new CheckerApplicationChooser(m_options.catalog->installedApplications(), this);
    // The dialog deletes itself after closing, which resets the QPointer so that the next request
    // builds a new one with a fresh list. The deletion is deferred, so the accepted handler can
    // still read the chosen ids.
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_chooser, &QDialog::accepted, this, [this, chooser = m_chooser] {
        // One store write per chosen application, as each is taken in turn.
        for (const QString &id : chooser->chosenIds()) {
            // Reading the set again on every pass keeps the id written by the pass before.
            // Inserting an id that is already listed changes nothing.
            QSet<QString> ids = m_settings.selectedBundleIDs();
            ids.insert(id);
            m_settings.setSelectedBundleIDs(ids);
        }
    });
    // open() does not block; the result arrives through the accepted signal, and a cancelled
    // dialog writes nothing.
    m_chooser->open();
}

void Mac_CheckerAppRulesView::loadRunningApps()
{
    QList<AppInfo> apps;
    for (const FrontmostApplicationMonitor::Info &info : m_options.runningApplications()) {
        // Rules are kept by id, so a window without one cannot be offered. The id is known to be
        // present when the two optionals are compared, so an unset own id excludes nothing.
        if (!info.appId || info.appId == m_options.ownApplicationId)
            continue;
        const auto installed = m_options.catalog->installedApplication(*info.appId);
        // The desktop entry's name is preferred to the window's class name; with neither, the name
        // is empty and the application is skipped below.
        const QString name = installed ? installed->name : info.name.value_or(QString());
        // The source lists processes, not applications: two processes with the same id give one
        // entry, named by the first. A nameless entry is dropped before it can stand in the way of
        // a later one with a name.
        if (name.isEmpty()
            || std::any_of(apps.cbegin(), apps.cend(), [&](const AppInfo &app) { return app.bundleID == *info.appId; }))
            continue;
        apps.append({*info.appId, name});
    }
    // Folding the case first puts "apple" before "Banana" whatever the locale makes of capitals,
    // and the stable sort leaves equal names in the order they were reported.
    std::stable_sort(apps.begin(), apps.end(), [](const AppInfo &left, const AppInfo &right) {
        return QString::localeAwareCompare(left.name.toCaseFolded(), right.name.toCaseFolded()) < 0;
    });
    m_runningApps = apps;
    // The rows take their names from m_runningApps through appName(), so they are redrawn as well.
    showSettings();
}

QString Mac_CheckerAppRulesView::appName(const QString &bundleID) const
{
    // The running applications come first, since they can name an id that has no desktop entry.
    // The id itself is the last resort, so an application uninstalled since still has a readable
    // row and can be removed.
    for (const AppInfo &app : m_runningApps) {
        if (app.bundleID == bundleID)
            return app.name;
    }
    if (const auto installed = m_options.catalog->installedApplication(bundleID))
        return installed->name;
    return bundleID;
}

QIcon Mac_CheckerAppRulesView::appIcon(const QString &bundleID) const
{
    // A null icon tells showSettings() to leave the image out of the row.
    const auto installed = m_options.catalog->installedApplication(bundleID);
    return installed ? checkerApplicationIcon(installed->icon) : QIcon();
}

QString Mac_CheckerAppRulesView::caption() const
{
    return m_caption->text();
}

std::optional<QString> Mac_CheckerAppRulesView::emptyText() const
{
    // isHidden() reports what showSettings() set on the label itself, so the answer holds even
    // while the page is not on screen; isVisible() would not.
    return m_emptyText->isHidden() ? std::nullopt : std::optional(m_emptyText->text());
}

StyledButton *Mac_CheckerAppRulesView::segment(Mac_CheckerAppMode mode) const
{
    return m_segments[mode == Mac_CheckerAppMode::blocklist ? 0 : 1];
}

StyledButton *Mac_CheckerAppRulesView::removeButton(const QString &bundleID) const
{
    // Rows are added in the order of m_listedIds, so an index in one is an index in the other. The
    // remove button is the one StyledButton the row is given.
    const qsizetype index = m_listedIds.indexOf(bundleID);
    return index < 0 ? nullptr : m_listLayout->itemAt(int(index))->widget()->findChild<StyledButton *>();
}

void Mac_CheckerAppRulesView::showEvent(QShowEvent *event)
{
    // Applications started or closed while the page was hidden are taken into account at each
    // show.
    loadRunningApps();
    QWidget::showEvent(event);
}

QMenu *Mac_CheckerAppRulesView::addMenu()
{
    // Refilling deletes the actions of the previous call, so pointers to them must not be kept
    // across calls.
    buildMenu();
    return m_menu;
}

// Filled only as it opens: the actions of an open menu must outlive the store change they make.
void Mac_CheckerAppRulesView::buildMenu()
{
    m_menu->clear();
    const QSet<QString> selected = m_settings.selectedBundleIDs();
    bool offered = false;
    // Applications already listed are not offered again: with three running and one of them
    // listed, the menu has two names, a separator and the chooser's entry.
    for (const AppInfo &app : std::as_const(m_runningApps)) {
        if (selected.contains(app.bundleID))
            continue;
        const QString id = app.bundleID;
        m_menu->addAction(app.name, this, [this, id] { m_settings.addBundleID(id); });
        offered = true;
    }
    // Without names above it, the chooser's entry stands alone and needs no separator.
    if (offered)
        m_menu->addSeparator();
    m_menu->addAction(tr("Choose Application…"), this, &Mac_CheckerAppRulesView::chooseApplication);
}

void Mac_CheckerAppRulesView::showSettings()
{
    const Mac_CheckerAppMode mode = m_settings.appMode();
    for (int i = 0; i < 2; ++i)
        m_segments[i]->setButtonStyle(SegmentStyle(modes[i] == mode));
    const ModeTexts texts = modeTexts(mode);
    m_caption->setText(tr(texts.caption));
    m_emptyText->setText(tr(texts.emptyList));

    // A QSet has no fixed order, so sorting keeps rows from jumping between redraws. The order is
    // by id, not by the name shown: "org.a" named "Zed" comes before "org.b" named "Alpha".
    QStringList ids = m_settings.selectedBundleIDs().values();
    std::sort(ids.begin(), ids.end());
    m_listedIds = ids;
    // The store may answer from inside a row's own click: the rows go once that has returned.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        // takeAt() gives up the item but leaves the widget on its parent. Hiding it at once keeps
        // old and new rows from showing together until the deferred deletion.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const ColorScheme scheme = Appearance::current();
    for (const QString &id : std::as_const(ids)) {
        auto *row = new QWidget(m_list);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 1, 0, 1);
        rowLayout->setSpacing(8);
        const QIcon icon = appIcon(id);
        if (!icon.isNull()) {
            auto *image = new QLabel(row);
            // Asks for enough pixels for the screen: at a ratio of 2 the 16 by 16 icon is drawn
            // from up to 32 by 32 pixels.
            image->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF()));
            image->setFixedSize(16, 16);
            rowLayout->addWidget(image);
        }
        QLabel *name = settingsText(appName(id), Fonts::system(12.5), Palette::textPrimary(), 1.0, row);
        name->setWordWrap(false);
        rowLayout->addWidget(name, 1);
        auto *remove = new StyledButton(PlainButtonStyle(12),
                                        ButtonLabel()
                                            .symbol(QStringLiteral("xmark.circle.fill"), 12)
                                            .color(Palette::textSecondary().resolve(scheme)),
                                        row);
        remove->setAccessibleName(tr("Remove %1").arg(appName(id)));
        // The id is copied into the handler, because the loop's reference ends with this call and
        // the click comes later.
        connect(remove, &QAbstractButton::clicked, this, [this, id] { removeApp(id); });
        rowLayout->addWidget(remove);
        m_listLayout->addWidget(row);
        // A row made while the list is on screen would otherwise appear only a turn later.
        row->show();
    }
    // Exactly one of the empty text and the list is shown.
    m_emptyText->setHidden(!ids.isEmpty());
    m_list->setHidden(ids.isEmpty());
}

} // namespace quillbox
