// Connection strings and the names PostgreSQL keeps: what can be told without a server.
#include "output/Connection.h"

#include <cstdint>

#include "cpl_conv.h"
#include "cpl_string.h"

namespace mapgis_import {

namespace {

// Leaves room below PostgreSQL's 63 bytes for "__partial_fid_seq".
constexpr size_t kMaxTableBytes = 40;

bool IsAsciiPlain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string Hex8(const std::string& strText) {
    uint32_t nHash = 2166136261u;  // FNV-1a
    for (unsigned char c : strText)
        nHash = (nHash ^ c) * 16777619u;
    char sz[9];
    std::snprintf(sz, sizeof(sz), "%08x", nHash);
    return sz;
}

// The UTF-8 bytes up to at most nBytes, never cutting a character.
std::string Head(const std::string& strText, size_t nBytes) {
    size_t n = std::min(nBytes, strText.size());
    while (n > 0 && n < strText.size() && (static_cast<unsigned char>(strText[n]) & 0xC0) == 0x80)
        --n;
    return strText.substr(0, n);
}

bool StartsWithCI(const std::string& strText, size_t nAt, const char* pszPrefix) {
    return strText.size() >= nAt && STARTS_WITH_CI(strText.c_str() + nAt, pszPrefix);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether a parameter's value is secret: the password, and server options that hold one
// ("-c app.password=..."), whose own quoting is not worth taking apart.
bool IsSecret(const std::string& strKey, const std::string& strValue) {
    return EQUAL(strKey.c_str(), "password") ||
           (EQUAL(strKey.c_str(), "options") &&
            CPLString(strValue).ifind("password") != std::string::npos);
}

// The end of a value of libpq's keyword=value form from n: quoted or up to white space,
// a backslash escaping the next character in both.
size_t ValueEnd(const std::string& s, size_t n) {
    const bool bQuoted = n < s.size() && s[n] == '\'';
    for (n += bQuoted ? 1 : 0; n < s.size(); ++n) {
        if (s[n] == '\\' && n + 1 < s.size())
            ++n;
        else if (bQuoted ? s[n] == '\'' : IsSpace(s[n]))
            return n + (bQuoted ? 1 : 0);
    }
    return s.size();
}

// keyword = value pairs as libpq reads them. What it would not read ends the scan, the rest
// taken for secret when it mentions a password: better hidden than shown.
void KeywordSecrets(const std::string& s, size_t n, std::vector<std::pair<size_t, size_t>>* p) {
    while (true) {
        while (n < s.size() && IsSpace(s[n]))
            ++n;
        if (n >= s.size())
            return;
        const size_t nKey = n;
        while (n < s.size() && !IsSpace(s[n]) && s[n] != '=')
            ++n;
        const std::string strKey = s.substr(nKey, n - nKey);
        while (n < s.size() && IsSpace(s[n]))
            ++n;
        if (n >= s.size() || s[n] != '=') {
            if (CPLString(s.substr(nKey)).ifind("password") != std::string::npos)
                p->emplace_back(nKey, s.size());
            return;
        }
        for (++n; n < s.size() && IsSpace(s[n]);)
            ++n;
        const size_t nEnd = ValueEnd(s, n);
        if (IsSecret(strKey, s.substr(n, nEnd - n)))
            p->emplace_back(n, nEnd);
        n = nEnd;
    }
}

// postgresql://user:password@host/db?password=...&options=...: the credentials end at the
// last "@" before the parameters, whatever libpq would make of an "@" or "/" in them.
void UriSecrets(const std::string& s, size_t n, std::vector<std::pair<size_t, size_t>>* p) {
    const size_t nQuery = std::min(s.find('?', n), s.size());
    const size_t nAt = s.rfind('@', nQuery);
    if (nAt != std::string::npos && nAt >= n) {
        const size_t nColon = s.find(':', n);
        if (nColon < nAt)
            p->emplace_back(nColon + 1, nAt);
    }
    for (n = nQuery + 1; n < s.size();) {
        const size_t nEnd = std::min(s.find('&', n), s.size());
        const size_t nEq = std::min(s.find('=', n), nEnd);
        char* pszKey = CPLUnescapeString(s.substr(n, nEq - n).c_str(), nullptr, CPLES_URL);
        char* pszValue = CPLUnescapeString(
            nEq < nEnd ? s.substr(nEq + 1, nEnd - nEq - 1).c_str() : "", nullptr, CPLES_URL);
        if (nEq < nEnd && IsSecret(pszKey, pszValue))
            p->emplace_back(nEq + 1, nEnd);
        CPLFree(pszKey);
        CPLFree(pszValue);
        n = nEnd + 1;
    }
}

}  // namespace

bool IsConnection(const std::string& strOutput) {
    return STARTS_WITH_CI(strOutput.c_str(), "PG:");
}

std::string LaunderName(const std::string& strName) {
    std::string strUtf8 = strName;
    if (!CPLIsUTF8(strUtf8.c_str(), -1)) {
        // Folder names from Chinese Windows machines are GBK.
        char* psz = CPLRecode(strUtf8.c_str(), "CP936", CPL_ENC_UTF8);
        strUtf8 = psz;
        CPLFree(psz);
    }
    std::string out;
    for (char c : strUtf8) {
        const char cLower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        out += (static_cast<unsigned char>(c) >= 0x80 || IsAsciiPlain(cLower)) ? cLower : '_';
    }
    if (out.empty() || (out[0] >= '0' && out[0] <= '9'))
        out = "_" + out;
    if (out.size() <= kMaxTableBytes)
        return out;
    // Too long: the start, a hash of the whole, and the last word (the kind of the layer).
    const size_t nLast = out.rfind('_');
    std::string strTail =
        nLast != std::string::npos && out.size() - nLast <= 10 ? out.substr(nLast) : std::string();
    return Head(out, kMaxTableBytes - 9 - strTail.size()) + "_" + Hex8(out) + strTail;
}

bool IsPlainSchema(const std::string& strSchema) {
    if (strSchema.empty() || strSchema.size() > kMaxTableBytes ||
        (strSchema[0] >= '0' && strSchema[0] <= '9')) {
        return false;
    }
    for (char c : strSchema) {
        if (!IsAsciiPlain(c))
            return false;
    }
    return true;
}

std::vector<std::pair<size_t, size_t>> SecretSpans(const std::string& strConnection) {
    std::vector<std::pair<size_t, size_t>> spans;
    size_t n = IsConnection(strConnection) ? 3 : 0;
    if (StartsWithCI(strConnection, n, "postgresql://") ||
        StartsWithCI(strConnection, n, "postgres://"))
        UriSecrets(strConnection, strConnection.find("://", n) + 3, &spans);
    else
        KeywordSecrets(strConnection, n, &spans);
    return spans;
}

std::string PublicConnection(const std::string& strConnection) {
    std::string strOut;
    size_t nFrom = 0;
    for (const auto& span : SecretSpans(strConnection)) {
        strOut += strConnection.substr(nFrom, span.first - nFrom) + "***";
        nFrom = span.second;
    }
    return strOut + strConnection.substr(nFrom);
}

void HideSecretsInPlace(char* pszConnection) {
    const std::string strText = pszConnection;
    if (!IsConnection(strText) && !StartsWithCI(strText, 0, "postgresql://") &&
        !StartsWithCI(strText, 0, "postgres://"))
        return;
    for (const auto& span : SecretSpans(pszConnection))
        std::fill(pszConnection + span.first, pszConnection + span.second, '*');
}

std::string SchemaOrPublic(const std::string& strSchema) {
    return strSchema.empty() ? std::string("public") : strSchema;
}

std::string PathHash(const std::string& strPath) {
    return Hex8(strPath).substr(0, 6);
}

std::string SheetTableName(const std::string& strPath, bool bWithHash) {
    const std::string strName = CPLString(strPath).replaceAll('/', '_');
    return LaunderName(bWithHash ? strName + "_" + PathHash(strPath) : strName);
}

}  // namespace mapgis_import
