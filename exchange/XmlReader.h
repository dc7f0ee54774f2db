#pragma once

#include <QString>
#include <QXmlStreamReader>
#include <vector>

class QIODevice;

namespace exchange {

// One child element of a record element: its name and its text.
struct XmlChild {
    QString name;
    QString text;
};

// One record element with its children in document order.
struct XmlWhisky {
    std::vector<XmlChild> children;
    qint64 line = 0; // where the element starts, for messages

    // The text of the first child of that name; empty when there is none.
    QString first(QLatin1StringView name) const;
};

// Reads an exchange file one record element at a time, so a file with thousands of pictures never
// has to be held in memory as a whole. Children of the root other than `whisky` are passed over;
// the root's own name is not checked. Throws XmlError for text that is not well-formed, and for an
// element inside a record that holds elements where text belongs or more text than any picture.
class XmlWhiskyReader final {
public:
    explicit XmlWhiskyReader(QIODevice &device);
    // False once the document has ended (and was read to its end without error).
    bool next(XmlWhisky &whisky);
    qint64 bytesRead() const;

    // The longest text a record's element may hold (a picture of some 48 MB in Base64).
    static constexpr qsizetype MaxTextLength = 64 * 1024 * 1024;

private:
    [[noreturn]] void fail(const QString &message) const;
    void check() const;
    QString readText(const QString &element);

    QIODevice &m_device;
    QXmlStreamReader m_xml;
    bool m_inRoot = false;
};

} // namespace exchange
