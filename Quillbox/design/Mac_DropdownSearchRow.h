#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;

namespace quillbox {

class DeferredFocus;

// A search field with a magnifying glass. The host owns the query: it follows queryChanged and may setQuery.
// The field takes the keyboard focus 0.02 s after the row is shown, so typing goes in at once.
class Mac_DropdownSearchRow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_DropdownSearchRow)

public:
    explicit Mac_DropdownSearchRow(const QString &placeholder, QWidget *parent = nullptr);
    ~Mac_DropdownSearchRow() override;

    QString query() const;
    void setQuery(const QString &query);
    QLineEdit *field() const { return m_field; }

Q_SIGNALS:
    void queryChanged(const QString &query);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    QWidget *m_icon;
    QLineEdit *m_field;
    std::unique_ptr<DeferredFocus> m_focusStep;
};

} // namespace quillbox
