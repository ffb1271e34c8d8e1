/*
 * Turns the --http option's text into a ListenAddress and back. ParseListenAddress splits off a
 * host (in brackets, or before a single colon), checks the port and then the host, and writes its
 * output only on success. Text gives the typed form back, with brackets for IPv6.
 */
#include "ListenAddress.h"

#include <algorithm>

namespace halvik {

QString ListenAddress::Text() const
{
    // IPv6 hosts are bracketed so the port's colon stays apart: :: with port 8080 gives
    // "[::]:8080".
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

Outcome ParseListenAddress(const QString& text, ListenAddress& listen)
{
    const QString trimmed = text.trimmed();
    QString host;
    QString portText = trimmed;
    if (trimmed.startsWith(QLatin1Char('['))) {
        // For "[::1]:8080", close is 4, so the host is "::1" and the port text is "8080". An
        // opening bracket with no "]:" after it fails.
        const qsizetype close = trimmed.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return Outcome::Failure(QStringLiteral("--http \"%1\": an IPv6 address is written [ADDRESS]:PORT").arg(text));
        host = trimmed.mid(1, close - 1);
        portText = trimmed.mid(close + 2);
    } else if (const qsizetype colon = trimmed.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        // More than one colon outside brackets means an unbracketed IPv6 address, which is refused
        // rather than split at its last colon.
        if (trimmed.indexOf(QLatin1Char(':')) != colon)
            return Outcome::Failure(QStringLiteral("--http \"%1\": an IPv6 address is written [ADDRESS]:PORT").arg(text));
        host = trimmed.left(colon);
        portText = trimmed.mid(colon + 1);
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok, 10);
    // toUInt takes a sign and spaces: the port must be digits only.
    const bool digits = !portText.isEmpty()
        && std::all_of(portText.cbegin(), portText.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digits || port == 0 || port > 65535)
        return Outcome::Failure(QStringLiteral("--http \"%1\": the port must be a number from 1 to 65535").arg(text));
    ListenAddress parsed;
    parsed.port = std::uint16_t(port);
    // A bare port keeps the LocalHost default. Any colon, even in ":8080" with its empty host,
    // requires a literal address.
    if (!host.isEmpty() || trimmed.contains(QLatin1Char(':'))) {
        QHostAddress address;
        if (host.isEmpty() || !address.setAddress(host) || address.protocol() == QAbstractSocket::UnknownNetworkLayerProtocol)
            return Outcome::Failure(QStringLiteral("--http \"%1\": \"%2\" is not an IP address").arg(text, host));
        parsed.address = address;
    }
    listen = parsed;
    return Outcome::Done();
}

} // namespace halvik
