/*
 * Thin helpers over libical. ParseICal turns text into one owned component tree and refuses text
 * that libical read only in part; ICalText turns a tree back into text. The rest look up, add and
 * remove properties, including X- properties that carry any bytes as base64 under a private
 * parameter. ICalInit makes libical's faults non-fatal, and ParseICal calls it itself.
 * ICalTextValue, ICalLocalTime and ICalDay turn program values into the forms libical's setters
 * take.
 */
#include "ical/ICal.h"

#include <QByteArray>
#include <QString>
#include <QUtf8StringView>

#include <cstring>
#include <strings.h>

namespace {

// The first X-LIC-ERROR libical left anywhere in the tree, or nullptr. An
// empty value (DESCRIPTION: with nothing after it, which some programs write)
// loses nothing when libical leaves the property out.
const char* firstFault(icalcomponent* c)
{
    // libical records each line it could not read as an X-LIC-ERROR property. The search checks
    // this component's own properties first, then recurses depth first into its children.
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
        const char* fault = icalproperty_get_xlicerror(p);
        // 13 is the length of the "No value for " prefix. A fault with no text still counts and is
        // reported under a generic reason.
        if (!fault || std::strncmp(fault, "No value for ", 13) != 0)
            return fault ? fault : "unknown fault";
    }
    for (icalcomponent* inner = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); inner;
         inner = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        if (const char* fault = firstFault(inner))
            return fault;
    }
    return nullptr;
}

bool isXNamed(icalproperty* p, const char* name)
{
    // A property of any other kind never matches, whatever its name.
    if (icalproperty_isa(p) != ICAL_X_PROPERTY)
        return false;
    const char* x = icalproperty_get_x_name(p);
    return x && strcasecmp(x, name) == 0;
}

} // namespace

void ICalInit()
{
    // A function-local static set by a lambda runs the setting on the first call only, and C++
    // makes that first run thread-safe.
    [[maybe_unused]] static const bool done = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
}

std::string ICalText(const icalcomponent* component)
{
    // The _r variant returns a buffer the caller owns, which is released below.
    char* text = icalcomponent_as_ical_string_r(const_cast<icalcomponent*>(component));
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    return out;
}

ICalComponent ParseICal(std::string_view text, std::string* error)
{
    ICalInit();
    auto fail = [error](std::string why) {
        if (error)
            *error = std::move(why);
        return ICalComponent();
    };
    // libical is handed a C string, so an embedded NUL would silently cut the text short. Refusing
    // it keeps the rule that the text is read whole or not at all.
    if (text.find('\0') != std::string_view::npos)
        return fail("the text holds a NUL byte");
    const std::string copy(text);
    ICalComponent root(icalparser_parse_string(copy.c_str()));
    // Parse faults are judged from the X-LIC-ERROR properties below, so libical's global error
    // state is cleared and not left for the next caller.
    icalerror_clear_errno();
    if (!root)
        return fail("no iCalendar component in the text");
    // libical wraps several top-level components in an XROOT component.
    if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT)
        return fail("more than one component at the top of the text");
    if (const char* fault = firstFault(root.get()))
        return fail(std::string("libical could not read all of it: ") + fault);
    return root;
}

icalproperty* FirstProperty(const icalcomponent* component, icalproperty_kind kind)
{
    return icalcomponent_get_first_property(const_cast<icalcomponent*>(component), kind);
}

icalproperty* FirstXProperty(const icalcomponent* component, const char* name)
{
    auto* c = const_cast<icalcomponent*>(component);
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        if (isXNamed(p, name))
            return p;
    }
    return nullptr;
}

void RemoveProperties(icalcomponent* component, icalproperty_kind kind)
{
    // Each removal is followed by a fresh lookup from the first match, so the loop never steps on
    // from a property it has freed.
    while (icalproperty* p = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
}

void RemoveXProperties(icalcomponent* component, const char* name)
{
    while (icalproperty* p = FirstXProperty(component, name)) {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
}

void AddXProperty(icalcomponent* component, const char* name, const std::string& value)
{
    icalproperty* p = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(component, p);
}

void AddBinaryXProperty(icalcomponent* component, const char* name, std::string_view bytes)
{
    // Base64 uses only letters, digits, '+', '/' and '=', so the value needs no escaping.
    const QByteArray base64 = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    icalproperty* p = icalproperty_new_x(base64.constData());
    icalproperty_set_x_name(p, name);
    // Not ENCODING=BASE64;VALUE=BINARY: calendar servers built on vobject (Radicale)
    // decode such a value and then refuse the whole event, unable to write it back.
    icalparameter* encoding = icalparameter_new_x("BASE64");
    icalparameter_set_xname(encoding, kBase64Parameter);
    icalproperty_add_parameter(p, encoding);
    icalcomponent_add_property(component, p);
}

namespace {

// The value is base64: ENCODING=BASE64 (as exports of earlier versions wrote it), or the
// parameter of ours.
bool IsBase64Value(icalproperty* p)
{
    // Either marker counts: the standard ENCODING=BASE64, or the private X- parameter with the
    // value BASE64, both matched case-insensitively.
    icalparameter* encoding = icalproperty_get_first_parameter(p, ICAL_ENCODING_PARAMETER);
    if (encoding && icalparameter_get_encoding(encoding) == ICAL_ENCODING_BASE64)
        return true;
    for (icalparameter* x = icalproperty_get_first_parameter(p, ICAL_X_PARAMETER); x;
         x = icalproperty_get_next_parameter(p, ICAL_X_PARAMETER)) {
        const char* xname = icalparameter_get_xname(x);
        const char* value = icalparameter_get_xvalue(x);
        if (xname && value && strcasecmp(xname, kBase64Parameter) == 0 && strcasecmp(value, "BASE64") == 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> XPropertyValue(const icalcomponent* component, const char* name)
{
    icalproperty* p = FirstXProperty(component, name);
    if (!p)
        return std::nullopt;
    const char* raw = icalproperty_get_value_as_string(p);
    const std::string value = raw ? raw : "";
    if (!IsBase64Value(p))
        return value;
    // Malformed base64 makes the whole decode fail, and the result becomes nullopt rather than
    // bytes decoded in part.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(value),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded.toStdString();
}

icaltimetype ICalLocalTime(const CalendarFields& f)
{
    // Starting from the null time leaves no zone set, so the result is a floating date-time. The
    // dayOfWeek field is not used.
    icaltimetype t = icaltime_null_time();
    t.year = f.year;
    t.month = f.month;
    t.day = f.day;
    t.hour = f.hour;
    t.minute = f.minute;
    t.second = f.second;
    t.is_date = 0;
    return t;
}

short ICalDay(int weekday, int which)
{
    // For weekday 3 (Tuesday) and which -1 (the last): v = 1 * 8 + 3 = 11, returned as -11. When
    // which is 0, the result is the weekday alone, 3.
    const int v = (which < 0 ? -which : which) * 8 + weekday;
    return static_cast<short>(which < 0 ? -v : v);
}

std::string ICalTextValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // CR LF, a lone CR and a lone LF each become one LF: "a\r\nb\rc" gives "a\nb\nc".
        if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n' || c == '\t' || (c >= 0x20 && c != 0x7F)) {
            // Bytes from 0x80 up are kept, so UTF-8 sequences pass through unchanged.
            out += static_cast<char>(c);
        }
    }
    // Bytes that are not UTF-8 (a note holds UTF-8, but a value must be) become U+FFFD.
    if (!QUtf8StringView(out).isValidUtf8())
        out = QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size())).toStdString();
    return out;
}
