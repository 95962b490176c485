// One JSON object of the stand-ins' trace, built field by field.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The text stays open while fields are added, in the order of the calls, and only str closes it.
// Keys are not checked for duplicates.
class TraceLine {
public:
    // The first field is always "call", so no object is empty and a field can be appended after
    // it.
    explicit TraceLine(const char* call) { text("call", call); }

    TraceLine& text(const char* key, const std::string& value) {
        field(key);
        quoted(value);
        return *this;
    }

    TraceLine& text(const char* key, const wchar_t* value) { return text(key, utf8(value)); }

    TraceLine& number(const char* key, long long value) {
        field(key);
        body += std::to_string(value);
        return *this;
    }

    TraceLine& flag(const char* key, bool value) {
        field(key);
        body += value ? "true" : "false";
        return *this;
    }

    TraceLine& texts(const char* key, const std::vector<std::string>& values) {
        field(key);
        body += '[';
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                body += ',';
            }
            quoted(values[i]);
        }
        body += ']';
        return *this;
    }

    TraceLine& rect(const char* key, const RECT& value) {
        field(key);
        body += '[' + std::to_string(value.left) + ',' + std::to_string(value.top) + ',' +
                std::to_string(value.right) + ',' + std::to_string(value.bottom) + ']';
        return *this;
    }

    // Closes a copy, so more fields may follow a call to this.
    std::string str() const { return body + '}'; }

    // Bytes as lowercase hex, so that any argument survives the trip through the trace unchanged.
    static std::string hex(const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            // High half first: byte 0xD0 gives "d0".
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    }

    static std::string utf8(const wchar_t* value) {
        if (!value) {
            return {};
        }
        // The length -1 makes the size include the terminator: "ab" gives 3, an empty string 1 and
        // a failure 0. The last two both return empty.
        const int size = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
        if (size <= 1) {
            return {};
        }
        std::string out(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, value, -1, out.data(), size, nullptr, nullptr);
        // Drops the terminator that the conversion wrote into the string.
        out.resize(static_cast<size_t>(size - 1));
        return out;
    }

private:
    void field(const char* key) {
        // An empty body means this is the first field, which opens the object instead of adding a
        // comma.
        body += body.empty() ? "{" : ",";
        quoted(key);
        body += ':';
    }

    void quoted(const std::string& value) {
        body += '"';
        // Unsigned, so that UTF-8 bytes from 0x80 up pass through; as signed values they would be
        // below 0x20 and be escaped.
        for (unsigned char c : value) {
            if (c == '"' || c == '\\') {
                body += '\\';
                body += static_cast<char>(c);
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                body += escaped;
            } else {
                body += static_cast<char>(c);
            }
        }
        body += '"';
    }

    std::string body;
};
