#pragma once

#include <QWidget>

namespace quillbox {

// The two privacy notes of the writing checker under the caption "Privacy": sensitive fields are
// skipped, and nothing is stored on the servers. The cards share the width equally and grow with
// their wrapping texts.
class Mac_CheckerPrivacyView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerPrivacyView)

public:
    explicit Mac_CheckerPrivacyView(QWidget *parent = nullptr);

    // The notes' titles and details, in order.
    QStringList titles() const;
    QStringList details() const;

private:
    QStringList m_titles;
    QStringList m_details;
};

} // namespace quillbox
