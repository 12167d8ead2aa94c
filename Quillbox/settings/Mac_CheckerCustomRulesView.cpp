/*
 * Lists the user's own checker rules with a switch and a delete button each, and offers a form to
 * add more. showRules() rebuilds the rows and decides which notices and controls are visible; it
 * runs once at construction and again when the store reports a change of rules or of sign-in. The
 * switch, the delete button and the form only ask the store for a change, and the rows follow from
 * its signals. Typing in the form goes to updateForm(), which refreshes the counter and the add
 * button. The store and the authentication object must outlive the view.
 */
#include "Quillbox/settings/Mac_CheckerCustomRulesView.h"

#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/design/AdaptivePalette.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/settings/Mac_SettingsSectionLabel.h"
#include "Quillbox/settings/SettingsBlock.h"
#include "Quillbox/settings/SettingsFilledButtonStyle.h"
#include "Quillbox/settings/SettingsSwitch.h"
#include "Quillbox/settings/SettingsText.h"
#include "Quillbox/settings/SettingsTextField.h"
#include "Quillbox/settings/SettingsTrashButton.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillbox {

namespace {

// The "SAMPLE" capsule beside the name of a sample rule.
class SampleBadge : public QWidget
{
public:
    // The text is translated through the view's tr(), because this class has no Q_OBJECT and its
    // own tr() would look in the context of QWidget.
    explicit SampleBadge(QWidget *parent)
        : QWidget(parent)
        , m_text(Mac_CheckerCustomRulesView::tr("SAMPLE"))
    {
        // showsSampleBadge() finds the badge by this name, so the two strings must stay the same.
        setObjectName(QStringLiteral("sampleBadge"));
        // The text width is rounded up and given 5 on either side: a text 41.3 wide makes a badge
        // of 42 + 10 = 52 by 16.
        setFixedSize(qCeil(QFontMetricsF(font()).horizontalAdvance(m_text)) + 10, 16);
    }

protected:
    // Hides QWidget::font() within this class, so measuring in the constructor and painting use
    // the same font and the text fits its capsule.
    QFont font() const { return Fonts::tracked(Fonts::system(9, FontWeight::semibold), 0.5); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The accent is resolved at each paint, so a repaint after a change of appearance picks up
        // the new colour.
        const QColor accent = Palette::accent().resolve(Appearance::of(this));
        painter.fillPath(Shapes::capsule(QRectF(rect())), withOpacity(accent, 0.15));
        painter.setFont(font());
        painter.setPen(accent);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

QLabel *notice(const QString &text, qreal pointSize, const QMargins &margins, QWidget *parent)
{
    QLabel *label = settingsText(text, Fonts::system(pointSize), Palette::textSecondary(), 1.0, parent);
    label->setContentsMargins(margins);
    return label;
}

} // namespace

// The notices are built while members are still being initialised, so signInNotice() and
// capNotice() may use the QWidget base as parent but must not read members set later.
Mac_CheckerCustomRulesView::Mac_CheckerCustomRulesView(Mac_CheckerCustomRulesStore &store, CloudAuth &auth,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_signInNotice(signInNotice())
    , m_emptyText(notice(tr("No custom rules yet. Add your first rule below."), 12, {20, 6, 20, 6}, this))
    , m_name(new SettingsTextField({.placeholder = tr("Rule name (e.g. \"Allow 'gonna' and 'wanna'\")"),
                                    .maximumLength = Mac_CheckerCustomRulesStore::maximumNameLength}))
    , m_instruction(new SettingsTextField({.placeholder = tr("Describe when this rule should apply…"),
                                           .maximumLength = Mac_CheckerCustomRulesStore::maximumInstructionLength,
                                           .multiLine = true}))
    , m_counter(new QLabel)
    , m_add(new StyledButton(SettingsFilledButtonStyle(30), ButtonLabel().text(tr("Add rule"))))
    , m_capNotice(capNotice())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Mac_SettingsSectionLabel(tr("Custom Rules"), nullptr, this));
    layout->addWidget(m_signInNotice);
    // rulesList() also sets m_rulesLayout, which showRules() and row() depend on.
    m_rules = rulesList();
    layout->addWidget(m_rules);
    layout->addWidget(m_emptyText);
    m_form = addForm();
    layout->addWidget(m_form);
    layout->addWidget(m_capNotice);

    // Both fields lead to the same update: the name decides whether the button is enabled, the
    // instruction feeds the counter.
    connect(m_name, &SettingsTextField::textChanged, this, &Mac_CheckerCustomRulesView::updateForm);
    connect(m_instruction, &SettingsTextField::textChanged, this, &Mac_CheckerCustomRulesView::updateForm);
    connect(m_add, &QAbstractButton::clicked, this, &Mac_CheckerCustomRulesView::submitRule);
    connect(&m_store, &Mac_CheckerCustomRulesStore::userRulesChanged, this, &Mac_CheckerCustomRulesView::showRules);
    connect(&m_store, &Mac_CheckerCustomRulesStore::isSignedInChanged, this, &Mac_CheckerCustomRulesView::showRules);
    // Comes last because it sets the visibility of all the parts made above and fills the rules'
    // layout.
    showRules();
}

QLabel *Mac_CheckerCustomRulesView::signInNotice()
{
    return notice(tr("Sign in to create custom rules."), 12, {20, 6, 20, 6}, this);
}

QLabel *Mac_CheckerCustomRulesView::capNotice()
{
    return notice(
        tr("You can add up to %1 rules. Delete one to add another.").arg(Mac_CheckerCustomRulesStore::maximumRules),
        11.5, {20, 10, 20, 8}, this);
}

// The rows go in as the store lists the rules.
QWidget *Mac_CheckerCustomRulesView::rulesList()
{
    auto *list = new QWidget(this);
    m_rulesLayout = new QVBoxLayout(list);
    m_rulesLayout->setContentsMargins(0, 0, 0, 0);
    m_rulesLayout->setSpacing(0);
    return list;
}

// The caption, the name and instruction fields, the instruction's counter and the add button.
QWidget *Mac_CheckerCustomRulesView::addForm()
{
    auto *form = new SettingsBlock(tr("Add Your Own Rule"), this);
    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(20, 4, 20, 10);
    fields->setSpacing(8);
    // The fields were made without a parent in the initialiser list; here they become part of the
    // form and are hidden and shown with it.
    m_name->setParent(form);
    m_instruction->setParent(form);
    fields->addWidget(m_name);
    fields->addWidget(m_instruction);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    QFont counterFont = Fonts::system(10.5);
    // Digits of equal width keep the counter from shifting as its numbers change.
    counterFont.setStyleHint(QFont::Monospace);
    counterFont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    m_counter->setFont(counterFont);
    AdaptivePalette::apply(m_counter, {{QPalette::WindowText, Palette::textSecondary(), 0.75}});
    bottom->addWidget(m_counter);
    bottom->addStretch(1);
    bottom->addWidget(m_add);
    fields->addLayout(bottom);
    form->stack()->addLayout(fields);
    return form;
}

QString Mac_CheckerCustomRulesView::newName() const
{
    return m_name->text();
}

QString Mac_CheckerCustomRulesView::newInstruction() const
{
    return m_instruction->text();
}

void Mac_CheckerCustomRulesView::setNewName(const QString &name)
{
    m_name->setText(name);
}

void Mac_CheckerCustomRulesView::setNewInstruction(const QString &instruction)
{
    m_instruction->setText(instruction);
}

bool Mac_CheckerCustomRulesView::canSubmit() const
{
    // The store must have room and the name must hold more than white space: "   " is refused. The
    // instruction may be empty.
    return m_store.canAdd() && !trimmedWhiteSpaceAndLineBreaks(newName()).isEmpty();
}

void Mac_CheckerCustomRulesView::submitRule()
{
    // Tested here as well, so the rule does not hang on the button's enabled state, which is only
    // as fresh as the last updateForm().
    if (!canSubmit())
        return;
    // Both texts are read before the fields are cleared. The name goes to the store as typed,
    // since the trimming in canSubmit() is only a test.
    m_store.add({newName(), newInstruction()});
    setNewName(QString());
    setNewInstruction(QString());
}

void Mac_CheckerCustomRulesView::setRuleEnabled(const Mac_CheckerCustomRule &rule, bool enabled)
{
    // Saving needs the user's id, so without a signed-in user nothing is written and the row stays
    // as it is.
    const std::optional<CloudUser> user = m_auth.currentUser();
    if (!user)
        return;
    Mac_CheckerCustomRule changed = rule;
    changed.enabled = enabled;
    // Switching a sample on makes it an ordinary rule, and switching it off later does not bring
    // the mark back. Switching off a rule that is still a sample keeps the mark.
    if (enabled)
        changed.isSample = false;
    m_store.save(changed, user->uid());
}

bool Mac_CheckerCustomRulesView::showsSignInNotice() const
{
    // Like the queries after it, this reads the widget's own hidden flag, so it is right even
    // while the page is not on screen.
    return !m_signInNotice->isHidden();
}

bool Mac_CheckerCustomRulesView::showsEmptyText() const
{
    return !m_emptyText->isHidden();
}

bool Mac_CheckerCustomRulesView::showsForm() const
{
    return !m_form->isHidden();
}

bool Mac_CheckerCustomRulesView::showsCapNotice() const
{
    return !m_capNotice->isHidden();
}

QString Mac_CheckerCustomRulesView::capNoticeText() const
{
    return m_capNotice->text();
}

QString Mac_CheckerCustomRulesView::counterText() const
{
    return m_counter->text();
}

QWidget *Mac_CheckerCustomRulesView::row(const QString &ruleId) const
{
    // Compares the property ruleRow() sets. Rows waiting for their deletion have already left the
    // layout, so they are not found; an unknown id gives null.
    for (int i = 0; i < m_rulesLayout->count(); ++i) {
        QWidget *widget = m_rulesLayout->itemAt(i)->widget();
        if (widget->property("ruleId").toString() == ruleId)
            return widget;
    }
    return nullptr;
}

SettingsSwitch *Mac_CheckerCustomRulesView::ruleSwitch(const QString &ruleId) const
{
    QWidget *widget = row(ruleId);
    return widget ? widget->findChild<SettingsSwitch *>() : nullptr;
}

StyledButton *Mac_CheckerCustomRulesView::removeButton(const QString &ruleId) const
{
    QWidget *widget = row(ruleId);
    return widget ? widget->findChild<StyledButton *>() : nullptr;
}

bool Mac_CheckerCustomRulesView::showsSampleBadge(const QString &ruleId) const
{
    QWidget *widget = row(ruleId);
    // The badge is looked up by object name, since a search by type for QWidget would match the
    // labels too.
    return widget && widget->findChild<QWidget *>(QStringLiteral("sampleBadge"));
}

QWidget *Mac_CheckerCustomRulesView::ruleRow(const Mac_CheckerCustomRule &rule)
{
    auto *row = new QWidget(m_rules);
    row->setProperty("ruleId", rule.id);
    row->setMinimumHeight(44);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    // The width set below is rounded up with one to spare and capped: a name 180.4 wide gets at
    // least 182, one 500 wide gets 320 and may wrap.
    QLabel *name = settingsText(rule.name, Fonts::system(13, FontWeight::medium), Palette::textPrimary(), 1.0, row);
    // A wrapping label asks for a narrow column: a name takes its own width before it wraps.
    name->setMinimumWidth(std::min(qCeil(QFontMetricsF(name->font()).horizontalAdvance(rule.name)) + 1, 320));
    title->addWidget(name);
    if (rule.isSample)
        title->addWidget(new SampleBadge(row));
    title->addStretch(1);
    texts->addLayout(title);
    // Without an instruction the row has just its title line, with no empty label adding height.
    if (!rule.instruction.isEmpty()) {
        QFont italic = Fonts::system(11.5);
        italic.setItalic(true);
        texts->addWidget(settingsText(rule.instruction, italic, Palette::textSecondary(), 1.0, row));
    }
    layout->addLayout(texts, 1);
    layout->addSpacing(8);
    auto *toggle = new SettingsSwitch(rule.name, row);
    // setChecked() does not emit clicked, so showing the stored state here, or putting it back in
    // the handler below, never causes a write.
    toggle->setChecked(rule.enabled);
    // The switch shows the rule as the store lists it, and follows when the store reports the write.
    connect(toggle, &QAbstractButton::clicked, this, [this, rule, toggle](bool on) {
        // The click has already flipped the switch, so it is put back first. For a rule that is
        // off, the handler gets true, shows off again and asks for a save with enabled set; the
        // row rebuilt after the store's signal shows it on. If nothing is saved, the switch still
        // tells the truth.
        toggle->setChecked(rule.enabled);
        setRuleEnabled(rule, on);
    });
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    StyledButton *trash = settingsTrashButton(tr("Delete %1").arg(rule.name), row);
    // The handler holds its own copy of the rule, as the store's signal may replace m_shownRules
    // and this row while the removal is still running.
    connect(trash, &QAbstractButton::clicked, this, [this, rule] { m_store.remove(rule); });
    layout->addWidget(trash, 0, Qt::AlignVCenter);
    return row;
}

void Mac_CheckerCustomRulesView::showRules()
{
    const bool signedIn = m_store.isSignedIn();
    // Signed out, the list is empty whatever the store still holds, so no rows are built.
    m_shownRules = signedIn ? m_store.userRules() : QList<Mac_CheckerCustomRule>();
    // The store may answer from inside a row's own click: the rows go once that has returned.
    while (QLayoutItem *item = m_rulesLayout->takeAt(0)) {
        // Hidden at once so old and new rows are not seen together. The layout item is deleted by
        // hand, because takeAt() passes its ownership to the caller.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (const Mac_CheckerCustomRule &rule : std::as_const(m_shownRules)) {
        QWidget *row = ruleRow(rule);
        m_rulesLayout->addWidget(row);
        // A row made while the list is on screen would otherwise appear only a turn later.
        row->show();
    }
    // Signed out, only the sign-in notice remains of these five. Signed in, two pairs each show
    // one member: the rows or the empty text, and the form or the cap notice. With no rules and
    // room to add, that is the empty text and the form.
    m_signInNotice->setHidden(signedIn);
    m_rules->setHidden(!signedIn || m_shownRules.isEmpty());
    m_emptyText->setHidden(!signedIn || !m_shownRules.isEmpty());
    m_form->setHidden(!signedIn || !m_store.canAdd());
    m_capNotice->setHidden(!signedIn || m_store.canAdd());
    // Whether a rule can be added may have changed with the rules or the sign-in, so the button is
    // brought up to date without waiting for typing.
    updateForm();
}

void Mac_CheckerCustomRulesView::updateForm()
{
    // The count comes from graphemeCount() and not from QString::size(), so a letter with a
    // combining accent counts once.
    m_counter->setText(
        tr("%1/%2").arg(graphemeCount(newInstruction())).arg(Mac_CheckerCustomRulesStore::maximumInstructionLength));
    m_add->setEnabled(canSubmit());
}

} // namespace quillbox
