#pragma once
// The XML of WebDAV (RFC 4918), CalDAV (RFC 4791) and collection sync (RFC
// 6578) that the calendar sync sends and reads: request bodies, and the
// answers of a 207 Multi-Status, read with Qt's stream reader (namespaces
// resolved, entities and nothing else expanded).

#include <QByteArray>

#include <string>
#include <vector>

struct DavItem {
    std::string href;        // as the server wrote it
    int status = 200;        // of the response (404: removed, in a sync report), else of its found properties
    std::string etag;
    std::string calendarData;
    std::string displayName;
    bool isCollection = false;
    bool isCalendar = false;
    bool takesEvents = true;       // supported-calendar-component-set has VEVENT (or is not said)
    std::string principalHref;     // current-user-principal
    std::string calendarHomeHref;  // calendar-home-set
};

struct DavMultiStatus {
    bool ok = false;          // a multistatus that could be read
    std::string error;
    std::vector<DavItem> items;
    std::string syncToken;
};

DavMultiStatus ParseMultiStatus(const QByteArray& xml);

// Whether an error body names this precondition (DAV:valid-sync-token ...).
bool DavErrorNames(const QByteArray& body, const char* element);

QByteArray PropfindBody(const std::vector<const char*>& props); // "D:getetag", "C:calendar-home-set" ...
QByteArray SyncCollectionBody(const std::string& token);
QByteArray MultigetBody(const std::vector<std::string>& hrefs);
QByteArray MkcalendarBody(const std::string& displayName);
