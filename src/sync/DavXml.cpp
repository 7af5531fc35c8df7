/*
 * Builds the XML bodies of PROPFIND, sync-collection, calendar-multiget and MKCALENDAR requests,
 * and reads a 207 Multi-Status answer into a DavMultiStatus. ParseMultiStatus hands each
 * DAV:response to ReadResponse, which hands the DAV:prop of each propstat to ReadProp, which uses
 * HrefInside for properties that wrap an href. Each reader helper starts at a start element and
 * returns with the reader at that element's end, so the caller's readNextStartElement loop goes on
 * at the next sibling. Elements are matched by namespace URI and local name, so any prefix the
 * server chose works.
 */
#include "sync/DavXml.h"

#include <QString>
#include <QXmlStreamReader>

namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// Takes the second space-separated word of a status line: "HTTP/1.1 404 Not Found" gives 404. A
// line with fewer than two words gives 0, and so does a second word that is not a number, because
// toInt returns 0 then.
int StatusOf(const QString& line)
{
    // "HTTP/1.1 404 Not Found"
    const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// The text of the first DAV:href inside the element the reader is at.
std::string HrefInside(QXmlStreamReader& xml)
{
    std::string href;
    // The enclosing element's name and namespace are copied before reading on, because the
    // reader's views change at each readNext. The loop stops at that element's matching end tag,
    // so later hrefs are passed over and the reader is left where ReadProp expects it.
    const QStringView end = xml.name();
    const QString endNs = xml.namespaceUri().toString();
    const QString endName = end.toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.namespaceUri() == kDav && xml.name() == QLatin1String("href") && href.empty())
            href = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString();
        else if (xml.isEndElement() && xml.name() == endName && xml.namespaceUri() == endNs)
            break;
    }
    return href;
}

// Fills item from the children of one DAV:prop, and skips unknown properties whole. getetag is
// trimmed, but calendar-data is kept exactly as sent, because that text is the resource itself.
void ReadProp(QXmlStreamReader& xml, DavItem& item)
{
    while (xml.readNextStartElement()) {
        const QStringView ns = xml.namespaceUri();
        const QStringView name = xml.name();
        if (ns == kDav && name == QLatin1String("getetag")) {
            item.etag = xml.readElementText().trimmed().toStdString();
        } else if (ns == kCalDav && name == QLatin1String("calendar-data")) {
            item.calendarData = xml.readElementText().toStdString();
        } else if (ns == kDav && name == QLatin1String("displayname")) {
            item.displayName = xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
        } else if (ns == kDav && name == QLatin1String("resourcetype")) {
            while (xml.readNextStartElement()) {
                if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("collection"))
                    item.isCollection = true;
                else if (xml.namespaceUri() == kCalDav && xml.name() == QLatin1String("calendar"))
                    item.isCalendar = true;
                xml.skipCurrentElement();
            }
        } else if (ns == kCalDav && name == QLatin1String("supported-calendar-component-set")) {
            bool events = false, any = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("comp")) {
                    any = true;
                    if (xml.attributes().value(QLatin1String("name")).compare(QLatin1String("VEVENT"), Qt::CaseInsensitive) == 0)
                        events = true;
                }
                xml.skipCurrentElement();
            }
            // A set with no comp at all counts as taking events, as does one that names VEVENT in
            // any letter case. A set that names only VTODO gives false.
            item.takesEvents = events || !any;
        } else if (ns == kDav && name == QLatin1String("current-user-principal")) {
            item.principalHref = HrefInside(xml);
        } else if (ns == kCalDav && name == QLatin1String("calendar-home-set")) {
            item.calendarHomeHref = HrefInside(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Pushes one DavItem per response, even an empty one. A propstat counts only when its own status
// is 2xx: its properties then replace the item and keep the href read so far. Properties reported
// under a 404 propstat are therefore dropped.
void ReadResponse(QXmlStreamReader& xml, DavMultiStatus& out)
{
    DavItem item;
    bool haveStatus = false, found = false;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (xml.namespaceUri() != kDav) {
            xml.skipCurrentElement();
        } else if (name == QLatin1String("href")) {
            item.href = xml.readElementText().trimmed().toStdString();
        } else if (name == QLatin1String("status")) {
            item.status = StatusOf(xml.readElementText());
            haveStatus = true;
        } else if (name == QLatin1String("propstat")) {
            DavItem props;
            int status = 0;
            while (xml.readNextStartElement()) {
                if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("prop"))
                    ReadProp(xml, props);
                else if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("status"))
                    status = StatusOf(xml.readElementText());
                else
                    xml.skipCurrentElement();
            }
            if (status >= 200 && status < 300) {
                found = true;
                props.href = item.href;
                props.status = status;
                item = props;
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // A response that has neither a status of its own nor a 2xx propstat is marked 404, the same
    // as a member reported as removed.
    if (!haveStatus && !found)
        item.status = 404;
    out.items.push_back(std::move(item));
}

// Replaces <, >, & and the double quote with entities, so text placed inside an element cannot
// close it early: "a&b" becomes "a&amp;b".
QByteArray Escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toUtf8();
}

} // namespace

DavMultiStatus ParseMultiStatus(const QByteArray& body)
{
    DavMultiStatus out;
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.namespaceUri() != kDav || xml.name() != QLatin1String("multistatus")) {
        out.error = "the answer is no WebDAV multistatus";
        return out;
    }
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("response"))
            ReadResponse(xml, out);
        else if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("sync-token"))
            out.syncToken = xml.readElementText().trimmed().toStdString();
        else
            xml.skipCurrentElement();
    }
    // A parse error ends the loop early. The items read before it stay in out, but ok stays false.
    if (xml.hasError()) {
        out.error = "the server's XML cannot be read: " + xml.errorString().toStdString();
        return out;
    }
    out.ok = true;
    return out;
}

// Matches the local name only, in any namespace and at any depth, and stops at the first match.
bool DavErrorNames(const QByteArray& body, const char* element)
{
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String(element))
            return true;
    }
    return false;
}

// Each name is written unescaped as an empty element, so it must carry the D: or C: prefix
// declared on the root.
QByteArray PropfindBody(const std::vector<const char*>& props)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop>";
    for (const char* p : props)
        body += QByteArray("<") + p + "/>";
    return body + "</D:prop></D:propfind>\n";
}

// Asks for the members that changed since token, one level deep, with only their ETags.
QByteArray SyncCollectionBody(const std::string& token)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" +
        Escaped(token) +
        "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>\n";
}

QByteArray MultigetBody(const std::vector<std::string>& hrefs)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<C:calendar-multiget xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
                      "<D:prop><D:getetag/><C:calendar-data/></D:prop>";
    for (const std::string& href : hrefs)
        body += "<D:href>" + Escaped(href) + "</D:href>";
    return body + "</C:calendar-multiget>\n";
}

QByteArray MkcalendarBody(const std::string& displayName)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<C:mkcalendar xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:set><D:prop>"
           "<D:displayname>" +
        Escaped(displayName) +
        "</D:displayname><C:supported-calendar-component-set><C:comp name=\"VEVENT\"/>"
        "</C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>\n";
}
