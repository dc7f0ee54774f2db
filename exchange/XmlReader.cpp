/*
 * Pulls record elements from a QXmlStreamReader one at a time. next() takes the first start tag as
 * the root, passes over any child of it that is not "whisky", and gathers each whisky child's name
 * and text into the caller's XmlWhisky. readText collects one child's character data up to its end
 * tag, refusing nested elements and text over MaxTextLength. Every error, whether the stream's own
 * or one of these checks, goes through fail, which throws XmlError with the reader's current line
 * and column.
 */
#include "XmlReader.h"

#include "XmlError.h"

#include <QIODevice>

namespace exchange {

QString XmlWhisky::first(QLatin1StringView name) const
{
    for (const XmlChild &c : children)
        if (c.name == name)
            return c.text;
    return {};
}

XmlWhiskyReader::XmlWhiskyReader(QIODevice &device) : m_device(device), m_xml(&device) {}

qint64 XmlWhiskyReader::bytesRead() const { return m_device.pos(); }

void XmlWhiskyReader::fail(const QString &message) const
{
    throw XmlError(QStringLiteral("XML error in line %1, column %2: %3")
                       .arg(m_xml.lineNumber())
                       .arg(m_xml.columnNumber())
                       .arg(message));
}

void XmlWhiskyReader::check() const
{
    if (m_xml.hasError())
        fail(m_xml.errorString());
}

// One element's text can arrive as several Characters tokens, so they are appended until the end
// tag.
QString XmlWhiskyReader::readText(const QString &element)
{
    QString text;
    for (;;) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::Characters:
            text += m_xml.text();
            // Checked after each piece, so an oversized element stops the read before it is fully
            // held in memory.
            if (text.size() > MaxTextLength)
                fail(QStringLiteral("the element \"%1\" holds more text than a record may")
                         .arg(element));
            break;
        case QXmlStreamReader::EndElement: return text;
        case QXmlStreamReader::StartElement:
            fail(QStringLiteral("the element \"%1\" holds the element \"%2\" where text belongs")
                     .arg(element, m_xml.name().toString()));
        // check() throws the stream's own message when it has one; the fixed message covers an
        // Invalid token without one.
        case QXmlStreamReader::Invalid:
            check();
            fail(QStringLiteral("unexpected end of the document"));
        default: // comments and processing instructions are not text
            break;
        }
    }
}

bool XmlWhiskyReader::next(XmlWhisky &whisky)
{
    // Cleared first, so a reused XmlWhisky holds only this record's children.
    whisky.children.clear();
    for (;;) {
        const auto token = m_xml.readNext();
        check();
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (!m_inRoot) {
                m_inRoot = true;
                break;
            }
            if (m_xml.name() != QLatin1String("whisky")) {
                m_xml.skipCurrentElement();
                check();
                break;
            }
            whisky.line = m_xml.lineNumber();
            // readText consumes each child's end tag, so the next EndElement seen here is the
            // record's own; text between children is ignored.
            for (;;) {
                const auto inner = m_xml.readNext();
                check();
                if (inner == QXmlStreamReader::EndElement)
                    return true;
                if (inner == QXmlStreamReader::StartElement) {
                    XmlChild child{m_xml.name().toString(), {}};
                    child.text = readText(child.name);
                    whisky.children.push_back(std::move(child));
                }
            }
        case QXmlStreamReader::EndDocument: return false;
        // check() has already thrown for a recorded stream error, so this is reached only for
        // Invalid with none.
        case QXmlStreamReader::Invalid: fail(QStringLiteral("the document is empty"));
        default: break;
        }
    }
}

} // namespace exchange
