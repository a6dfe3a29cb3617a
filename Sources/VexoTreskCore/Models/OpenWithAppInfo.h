// One application that can open a file, for the "Open With" lists.
#pragma once

#include <string>

class OpenWithAppInfo {
public:
    // `appURL` is the application's path (on Linux its desktop entry); the id is worked out from it.
    OpenWithAppInfo(std::string name, std::string appURL);

    // The path of appURL.
    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& appURL() const { return appURL_; }

    friend bool operator==(const OpenWithAppInfo&, const OpenWithAppInfo&) = default;

private:
    std::string id_;
    std::string name_;
    std::string appURL_;
};
