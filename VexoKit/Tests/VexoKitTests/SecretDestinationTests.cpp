// Every sender of a secret against three destinations: https (anywhere), plain http to this machine, and
// plain http to another address. The last one is a recorder on a test address inside a private network
// namespace, so nothing leaves the machine; it must never see a connection.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PrivateNetwork.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKit/Cloud/VexoAgentChatEngine.h"
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"

using vexo::test::ConnectionRecorder;
using vexo::test::EnvironmentOverride;
using vexo::test::TestDir;

namespace {

// TEST-NET-1: documentation only, never routed; here it exists only on the namespace's own "lo".
constexpr char kRemoteTestAddress[] = "192.0.2.10";
// Each secret is a distinct marker. Finding one in the bytes a recorder saw shows exactly which
// sender sent it.
constexpr char kAccountToken[] = "account-SECRET-0123456789";
constexpr char kOwnKey[] = "own-key-SECRET-0123456789";
constexpr char kConnectCode[] = "connect-code-SECRET";
constexpr char kCodeVerifier[] = "verifier-SECRET-0123456789";
constexpr char kDeviceCode[] = "device-code-SECRET";

// A token already in the account file for this gateway, as an older program could have left it.
void plantAccountToken(const std::string& folder, const std::string& gateway)
{
    std::filesystem::create_directories(folder);
    // The key holds the gateway text, so each base gets its own token entry. The ofstream
    // truncates, so any earlier content of the file is replaced.
    std::ofstream(folder + "/account.json") << "{\"account-token " << gateway << "\": \"" << kAccountToken << "\"}";
}

// One way of sending a secret. It is run three times per test pass, each time with a fresh account
// folder.
struct SenderCase {
    const char* name;
    const char* secret; // what the request must carry where it may go
    // Sends to the gateway or endpoint at `base`; returns "" when the call went through, else what it
    // failed with: "gateway" for VexoCreditsError::invalidGatewayURL, "insecure" for the own-key refusal,
    // or another error text.
    std::function<std::string(const std::string& base, const std::string& folder)> send;
};

// Turns the call's result into the strings send promises. The two refusals become "gateway" and
// "insecure". A normal return, any other kind of the two error types, and any other std::exception
// all give "", since each of those means the request was attempted.
std::string outcomeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const VexoCreditsError& error) {
        return error.kind() == VexoCreditsError::Kind::invalidGatewayURL ? "gateway" : "";
    } catch (const VexoAIClientError& error) {
        return error.kind() == VexoAIClientError::Kind::insecureEndpoint ? "insecure" : "";
    } catch (const std::exception&) {
        // A transport or reply error: the request went out.
    }
    return "";
}

// The token is planted before the manager is built, so senders that use the account token find one
// for this exact gateway.
std::shared_ptr<VexoCreditsAccountManager> managerFor(const std::string& base, const std::string& folder)
{
    plantAccountToken(folder, base);
    return std::make_shared<VexoCreditsAccountManager>(folder, std::nullopt, base);
}

std::string chatURL(const std::string& base) { return base + "/v1/ai/chat/completions"; }

std::string runAgent(const std::shared_ptr<VexoCreditsAccountManager>& manager, const VexoAIConfig& config,
                     const std::optional<std::string>& key)
{
    // The step and tool callbacks do nothing of note. Only whether the first request is sent or
    // refused matters here.
    VexoAgentChatEngine engine({}, manager);
    return outcomeOf([&] {
        engine.runAgentLoop("system", {}, "question", {}, config, key, 1, [](const VexoAgentStepRecord&) {},
                            [](const VexoAgentToolCall&) { return VexoAgentToolResult{true, "", false}; });
    });
}

std::string runClient(const std::shared_ptr<VexoCreditsAccountManager>& manager, const VexoAIConfig& config,
                      const std::optional<std::string>& key)
{
    const VexoAIClient client({}, manager, [](std::optional<double>, std::optional<double>) {});
    return outcomeOf([&] { client.complete("system", "question", config, key); });
}

// Nine senders in all. Four are manager calls carrying the account token, the code verifier or the
// device code. Five are chat paths: the account token, and an own key with both the openAI and the
// credits provider.
std::vector<SenderCase> senders()
{
    return {
        {"manager profile", kAccountToken,
         [](const std::string& base, const std::string& folder) {
             auto manager = managerFor(base, folder);
             return outcomeOf([&] { manager->fetchProfile(); });
         }},
        {"manager sign-out", kAccountToken,
         [](const std::string& base, const std::string& folder) {
             auto manager = managerFor(base, folder);
             manager->signOut(); // never fails: the refusal shows as no request
             return std::string();
         }},
        {"manager connect code", kCodeVerifier,
         [](const std::string& base, const std::string& folder) {
             auto manager = managerFor(base, folder);
             // The verifier, not the connect code, is the secret checked, so the verifier must be
             // in the request body or headers.
             return outcomeOf([&] { manager->redeemConnectCode(kConnectCode, kCodeVerifier); });
         }},
        {"manager device code", kDeviceCode,
         [](const std::string& base, const std::string& folder) {
             auto manager = managerFor(base, folder);
             return outcomeOf([&] { manager->pollDeviceSignIn(kDeviceCode); });
         }},
        {"chat client, account token", kAccountToken,
         [](const std::string& base, const std::string& folder) {
             return runClient(managerFor(base, folder),
                              VexoAIConfig::make(VexoAIProvider::vexoraCredits, chatURL(base), "auto"), std::nullopt);
         }},
        {"chat client, own key", kOwnKey,
         [](const std::string& base, const std::string& folder) {
             return runClient(managerFor(base, folder),
                              VexoAIConfig::make(VexoAIProvider::openAI, chatURL(base), "m"), kOwnKey);
         }},
        {"chat client, own key for the credits provider", kOwnKey,
         [](const std::string& base, const std::string& folder) {
             // This still counts as an own-key send. Its name contains "own key", so its refusal
             // is expected to be "insecure".
             return runClient(managerFor(base, folder),
                              VexoAIConfig::make(VexoAIProvider::vexoraCredits, chatURL(base), "auto"), kOwnKey);
         }},
        {"agent loop, account token", kAccountToken,
         [](const std::string& base, const std::string& folder) {
             return runAgent(managerFor(base, folder),
                             VexoAIConfig::make(VexoAIProvider::vexoraCredits, chatURL(base), "auto"), std::nullopt);
         }},
        {"agent loop, own key", kOwnKey,
         [](const std::string& base, const std::string& folder) {
             return runAgent(managerFor(base, folder), VexoAIConfig::make(VexoAIProvider::openAI, chatURL(base), "m"),
                             kOwnKey);
         }},
    };
}

// What a refused sender fails with at a plain-http address of another machine.
std::string expectedRefusal(const std::string& name)
{
    // Sign-out reports nothing, so its refusal shows only as the recorder getting no connection. A
    // name containing "own key" expects the client's insecure-endpoint error, and every other
    // sender expects the manager's invalid-gateway error. For example, "agent loop, own key" gives
    // "insecure" and "manager profile" gives "gateway".
    if (name == "manager sign-out") {
        return "";
    }
    if (name.find("own key") != std::string::npos) {
        return "insecure";
    }
    return "gateway";
}

} // namespace

// The sends run inside a private network namespace, so the test address can be reached without
// leaving the machine. The test is skipped when no such namespace can be made.
TEST(SecretDestinations, OnlyHttpsOrThisMachineGetsASecret)
{
    VexoLanguages::setCurrent(VexoLanguage::en);
    EnvironmentOverride api{"VEXORA_API_URL", nullptr};
    std::string failure;
    const int status = vexo::test::runInPrivateNetwork(
        [] {
            std::string problems;
            TestDir dir;
            int index = 0;
            for (const auto& sender : senders()) {
                const std::string name = sender.name;
                // Each call makes a new numbered folder across the whole loop. The first sender
                // uses acct1 to acct3 and the second acct4 to acct6, so no send sees another's
                // account file.
                const auto folder = [&] { return dir / ("acct" + std::to_string(++index)); };

                ConnectionRecorder local("127.0.0.1");
                const std::string localBase = "http://127.0.0.1:" + std::to_string(local.port());
                // Plain http to loopback must be allowed. The call must return "", the recorder
                // must see exactly one connection, and the secret must be in its bytes.
                const std::string localOutcome = sender.send(localBase, folder());
                const auto localSeen = local.connections();
                if (!localOutcome.empty() || localSeen.size() != 1
                    || localSeen[0].find(sender.secret) == std::string::npos) {
                    problems += name + ": loopback http did not get the secret (" + localOutcome + ")\n";
                }

                // The plain-http and https attempts reuse this recorder's port, so both go to the
                // same listener.
                ConnectionRecorder remote(kRemoteTestAddress);
                const std::string remotePort = std::to_string(remote.port());
                const std::string plainOutcome
                    = sender.send(std::string("http://") + kRemoteTestAddress + ":" + remotePort, folder());
                // Any connection at all fails this, so the refusal must happen before a socket
                // connects.
                if (!remote.connections().empty()) {
                    problems += name + ": plain http to another address got a connection\n";
                }
                if (plainOutcome != expectedRefusal(name)) {
                    problems += name + ": refused with '" + plainOutcome + "'\n";
                }

                // https goes anywhere: the recorder sees the TLS hello (and nothing it could read).
                const std::string secureOutcome
                    = sender.send(std::string("https://") + kRemoteTestAddress + ":" + remotePort, folder());
                // A leftover plain-http connection would make the size 2, so exactly one entry
                // also shows that the plain attempt made none.
                const auto secureSeen = remote.connections();
                // 0x16 is the TLS handshake record type, so a first byte of '\x16' shows a TLS
                // hello went out. The secret must not appear as readable text in those bytes.
                if (!secureOutcome.empty() || secureSeen.size() != 1 || secureSeen[0].empty()
                    || secureSeen[0].front() != '\x16' || secureSeen[0].find(sender.secret) != std::string::npos) {
                    problems += name + ": https was not tried (" + secureOutcome + ")\n";
                }
            }
            return problems;
        },
        failure, {kRemoteTestAddress});
    // 77 is the status the namespace helper returns when it cannot make the namespace, as the skip
    // message states.
    if (status == 77) {
        GTEST_SKIP() << "no private network namespace can be made here";
    }
    EXPECT_EQ(status, 0) << failure;
}

// Under these cases, https in any letter case with a host passes. So does http to a loopback host:
// any address in the 127 block, localhost, or [::1]. These all fail: a host that merely starts
// with a loopback address, a userinfo part before the host, the IPv4-mapped form of loopback,
// other schemes, https with no host, and text that is no URL.
TEST(SecretDestinations, TheRuleItself)
{
    struct Case {
        const char* url;
        bool safe;
    } cases[] = {
        {"https://api.example.com/v1", true},
        {"HTTPS://192.0.2.10:8443", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.8.9.10/", true},
        {"http://localhost:11434/api/chat", true},
        {"http://[::1]:1234/v1", true},
        {"http://192.0.2.10/v1", false},
        {"http://api.example.com", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"http://[::ffff:127.0.0.1]/", false},
        {"ftp://127.0.0.1/", false},
        {"https://", false},
        {"not an address", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vexo::http::isSecretSafeAddress(c.url), c.safe) << c.url;
    }
}

// A manager whose gateway is plain http on another machine must refuse saveToken with
// invalidGatewayURL and write no account file. The same folder then accepts a token for a loopback
// gateway, so the refusal depends on the gateway alone.
TEST(SecretDestinations, NoTokenIsSavedForAGatewayItCouldNeverGoTo)
{
    TestDir dir;
    const std::string folder = dir / "acct";
    VexoCreditsAccountManager plain(folder, std::nullopt, "http://192.0.2.10:8080");
    try {
        plain.saveToken("abc");
        ADD_FAILURE() << "saved";
    } catch (const VexoCreditsError& error) {
        EXPECT_EQ(error.kind(), VexoCreditsError::Kind::invalidGatewayURL);
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/account.json"));

    VexoCreditsAccountManager local(folder, std::nullopt, "http://127.0.0.1:8080");
    local.saveToken("abc");
    EXPECT_EQ(local.savedToken(), "abc");
}

// The English text must state that the key was not sent and mention https, and the Turkish text
// must carry the matching phrase. friendlyErrorMessage must pass this error's localized
// description through unchanged.
TEST(SecretDestinations, TheOwnKeyRefusalSaysWhyInTheUsersLanguage)
{
    const auto error = VexoAIClientError::insecureEndpoint();
    EXPECT_NE(error.localizedDescription(VexoLanguage::en).find("was not sent"), std::string::npos);
    EXPECT_NE(error.localizedDescription(VexoLanguage::en).find("https"), std::string::npos);
    EXPECT_NE(error.localizedDescription(VexoLanguage::tr).find("gönderilmedi"), std::string::npos);
    EXPECT_EQ(VexoAgentChatEngine::friendlyErrorMessage(error, VexoLanguage::tr),
              error.localizedDescription(VexoLanguage::tr));
}
