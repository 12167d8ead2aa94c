#pragma once

#include "Quillbox/platform/language/TextRange.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

struct _AtspiAccessible;

namespace quillbox {

// One accessible object of another application, over AT-SPI. Copied freely; each copy holds a
// reference. Every reader answers none on any failure (no answer within the time-out, a missing
// interface, a process that is gone); none of them throws. Text offsets are UTF-16 units of the
// element's text: AT-SPI counts code points, so readers convert against the text they are given.
// GUI thread only. The readers block until the application answers; readText does not.
class Mac_AXElement
{
public:
    struct States {
        bool focused = false;
        bool editable = false;
        bool active = false;
        bool multiLine = false;
        // Takes the keyboard on Tab or a click; on screen; accepts input.
        bool focusable = false;
        bool showing = false;
        bool enabled = false;
    };

    // A text element's text with its selection, as one read found them.
    struct TextState {
        QString text;
        std::optional<TextRange> selectedRange;

        bool operator==(const TextState &other) const = default;
    };

    Mac_AXElement() = default;
    // Takes a new reference on the object (nullptr gives a null element).
    explicit Mac_AXElement(_AtspiAccessible *object);
    Mac_AXElement(const Mac_AXElement &other);
    Mac_AXElement(Mac_AXElement &&other) noexcept;
    Mac_AXElement &operator=(Mac_AXElement other) noexcept;
    ~Mac_AXElement();

    bool isNull() const { return m_object == nullptr; }
    _AtspiAccessible *object() const { return m_object; }
    bool operator==(const Mac_AXElement &other) const { return m_object == other.m_object; }

    // The desktop: its children are the applications on the accessibility bus.
    static Mac_AXElement desktop();

    // AT-SPI's role number; none for an invalid one.
    std::optional<int> role() const;
    // AT-SPI's role name, e.g. "entry", "password text", "paragraph", "document web".
    std::optional<QString> roleName() const;
    static std::optional<QString> roleName(int role);
    bool isPasswordRole() const;
    static bool isPasswordRole(int role);
    // Entry, text, paragraph and document roles: the roles a checked field may have.
    bool isTextRole() const;
    static bool isTextRole(int role);
    States states() const;
    // The states of a state set as the bus carries it: bit n of word n / 32 is state n.
    static States states(const QList<uint> &words);

    std::optional<QString> name() const;
    std::optional<QString> description() const;
    std::optional<QString> placeholder() const;
    // The object attributes the application exposes (id, input type ...); empty on any failure.
    QMap<QString, QString> attributes() const;
    // What the application calls the element's kind in its own words: its "roledescription" object
    // attribute (a web page's aria-roledescription).
    std::optional<QString> roleDescription() const;
    // The help (tooltip) text of toolkits that tell one apart from the description; none from the others.
    std::optional<QString> helpText() const;
    // The names of the elements that label this one.
    QStringList labelledByNames() const;

    std::optional<qint64> processId() const;
    std::optional<QString> applicationName() const;

    // In code points, as AT-SPI reports it.
    std::optional<int> characterCount() const;
    std::optional<QString> text() const;
    // The first selection, else the caret as an empty range; in UTF-16 units of text.
    std::optional<TextRange> selectedRange(const QString &text) const;
    // The screen rectangle of a range of text, in device pixels.
    std::optional<QRect> boundsForRange(TextRange range, const QString &text) const;
    // The screen rectangle of the one character at that UTF-16 offset, in device pixels.
    std::optional<QRect> characterBounds(qsizetype offset, const QString &text) const;
    // Whether the application marks any character of the range as misspelled, as its own spell
    // checker tells screen readers: the text attribute "invalid" set to "spelling", or "text-spelling"
    // set to "misspelled". One request for each run of like attributes the range runs over.
    bool marksMisspelled(TextRange range, const QString &text) const;

    // Text and selection over Qt's own connection to the bus, all calls at once: the GUI thread
    // runs on while the application answers. None on any failure, or when it took longer than the
    // time-out.
    static QCoro::Task<std::optional<TextState>> readText(Mac_AXElement element);

    QList<Mac_AXElement> children() const;
    // The element that contains this one; a null element at the top.
    Mac_AXElement parent() const;
    // The element's screen rectangle in device pixels; none when it has no size.
    std::optional<QRect> frame() const;

    // Offsets between UTF-16 units and code points of a text, clamped to the text.
    static int codePointOffset(const QString &text, qsizetype utf16Offset);
    static qsizetype utf16Offset(const QString &text, int codePointOffset);

private:
    // The first selection when it is a range of the text, else the caret; code points in, UTF-16 out.
    static std::optional<TextRange> selectionIn(const QString &text, std::optional<std::pair<int, int>> selection,
                                                std::optional<int> caret);

    _AtspiAccessible *m_object = nullptr;
};

} // namespace quillbox
