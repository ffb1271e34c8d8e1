/*
 * Parses a broker URL of the form mqtt[s]://[user@]host[:port] into a BrokerAddress, and writes
 * one back out as text. ParseBrokerUrl peels the text from the left. The scheme comes first and
 * sets TLS and the default port. Then comes an optional user name before the last '@', then a
 * bracketed IPv6 address or a host name, then an optional port. The small character tests above
 * decide what each part may hold. The result reaches the caller's address only once every part has
 * passed, so a failure leaves it as it was.
 */
#include "BrokerAddress.h"

#include <algorithm>

namespace halvik {

namespace {

// An IPv6 address as it stands in brackets: hex digits and colons, with an
// IPv4 tail allowed ("::ffff:192.0.2.1"). The resolver has the last word.
bool LooksLikeIpv6(const QString& text)
{
    // Requiring at least two colons tells it apart from a host:port pair; allowing dots admits the
    // IPv4 tail.
    return text.count(u':') >= 2 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':'
            || c == u'.';
    });
}

// A scheme's name: a letter, then letters, digits, '+', '-' and '.'.
bool LooksLikeScheme(const QString& text)
{
    const auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    return !text.isEmpty() && isLetter(text.front()) && std::all_of(text.begin(), text.end(), [&](QChar c) {
        return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
    });
}

bool IsHostNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u'.' || c == u'_';
}

// A user name may hold anything printable except what ends or splits it.
bool IsUserCharacter(QChar c)
{
    return c.isPrint() && !c.isSpace() && c != u'@' && c != u'/' && c != u':' && c != u'?' && c != u'#';
}

} // namespace

QString BrokerAddress::Url() const
{
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    // No password is ever written, since parsing refuses one.
    const QString userPart = user.isEmpty() ? QString() : user + u'@';
    return QStringLiteral("%1://%2%3:%4")
        .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), userPart, shownHost, QString::number(port));
}

Outcome ParseBrokerUrl(const QString& text, BrokerAddress& address)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Outcome::Failure(QStringLiteral("no broker URL given (mqtt://host[:port] or mqtts://host[:port])"));

    const qsizetype schemeEnd = trimmed.indexOf(QStringLiteral("://"));
    if (schemeEnd < 0)
        return Outcome::Failure(QStringLiteral("the broker URL must start with mqtt:// or mqtts://"));
    const QString scheme = trimmed.left(schemeEnd).toLower();
    BrokerAddress parsed;
    if (scheme == QStringLiteral("mqtt")) {
        parsed.tls = false;
        parsed.port = 1883;
    } else if (scheme == QStringLiteral("mqtts")) {
        parsed.tls = true;
        parsed.port = 8883;
    } else if (LooksLikeScheme(trimmed.left(schemeEnd))) {
        return Outcome::Failure(QStringLiteral("unknown scheme \"%1\" in the broker URL: use mqtt:// or mqtts://")
                                    .arg(trimmed.left(schemeEnd)));
    } else {
        // Not named: what stands before "://" may be "user:password@host".
        return Outcome::Failure(QStringLiteral("unknown scheme in the broker URL: use mqtt:// or mqtts://"));
    }

    QString rest = trimmed.mid(schemeEnd + 3);
    if (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.contains(u'/') || rest.contains(u'?') || rest.contains(u'#'))
        return Outcome::Failure(QStringLiteral("the broker URL takes no path or query: mqtt://host[:port]"));

    // The last '@' splits the user from the host; any earlier '@' stays in the user part, where
    // IsUserCharacter refuses it.
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0) {
        const QString user = rest.left(at);
        // Nothing of what stands before '@' is repeated: it may be a password.
        if (user.contains(u':'))
            return Outcome::Failure(QStringLiteral(
                "the broker URL must not hold a password; give it in a password file or in HALVIK_MQTT_PASSWORD"));
        if (user.isEmpty())
            return Outcome::Failure(QStringLiteral("empty user name before '@' in the broker URL"));
        // An MQTT string holds at most 65535 bytes; a longer name would be
        // refused at every connect.
        if (user.toUtf8().size() > 65535)
            return Outcome::Failure(QStringLiteral("the user name in the broker URL is longer than 65535 bytes"));
        for (const QChar c : user)
            if (!IsUserCharacter(c))
                return Outcome::Failure(QStringLiteral("the user name in the broker URL holds a character it cannot"));
        parsed.user = user;
        rest = rest.mid(at + 1);
    }

    QString portText;
    bool hasPort = false;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return Outcome::Failure(QStringLiteral("unclosed '[' in the broker URL's host"));
        // The brackets are dropped from the host here, and Url puts them back.
        parsed.host = rest.mid(1, close - 1);
        if (!LooksLikeIpv6(parsed.host))
            return Outcome::Failure(QStringLiteral("\"%1\" in brackets is not an IPv6 address").arg(parsed.host));
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return Outcome::Failure(QStringLiteral("unexpected text after the IPv6 address in the broker URL"));
            hasPort = true;
            portText = after.mid(1);
        }
    } else {
        const qsizetype colon = rest.indexOf(u':');
        // Two colons without brackets cannot be told apart from host:port, so they are refused.
        if (colon >= 0 && rest.indexOf(u':', colon + 1) >= 0)
            return Outcome::Failure(QStringLiteral("an IPv6 address in the broker URL goes in brackets: mqtt://[::1]"));
        parsed.host = colon >= 0 ? rest.left(colon) : rest;
        if (colon >= 0) {
            hasPort = true;
            portText = rest.mid(colon + 1);
        }
        if (parsed.host.isEmpty())
            return Outcome::Failure(QStringLiteral("no host in the broker URL"));
        for (const QChar c : parsed.host)
            if (!IsHostNameCharacter(c))
                return Outcome::Failure(QStringLiteral("\"%1\" is not a host name").arg(parsed.host));
        // A leading dot, or an empty label between two dots, is refused; a trailing dot passes.
        if (parsed.host.startsWith(u'.') || parsed.host.contains(QStringLiteral("..")))
            return Outcome::Failure(QStringLiteral("\"%1\" is not a host name").arg(parsed.host));
    }

    if (hasPort) {
        bool ok = false;
        const uint port = portText.toUInt(&ok, 10);
        // Requiring plain digits besides toUInt's own check refuses anything toUInt might accept
        // around the number; an empty port after a colon, as in host:, fails here.
        const bool allDigits = !portText.isEmpty()
            && std::all_of(portText.begin(), portText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!allDigits || !ok || port < 1 || port > 65535)
            return Outcome::Failure(QStringLiteral("\"%1\" is not a port number (1 to 65535)").arg(portText));
        parsed.port = std::uint16_t(port);
    }

    address = parsed;
    return Outcome::Done();
}

} // namespace halvik
