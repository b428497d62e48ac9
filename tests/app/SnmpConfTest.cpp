// net-snmp's snmp.conf as the program reads it (the forms net-snmp's own
// commands were seen to take), where it is looked for, files that others can
// read, and how the command line, snmp.conf and net-snmp's defaults combine.
#include "app/SnmpConf.h"
#include "app/SecuritySetup.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Follows the settings through four stages: text parsed into SnmpConfDefaults, folder settings
// turned into a list of files, files read subject to their permission bits, and the result merged
// by ChooseSecurity with what the command line chose. The parsing and merging tests feed literal
// text through ParseText; only the permission test writes files and goes through ReadSnmpConf.
// Phrase makes an absent secret readable as <unset>, so that it compares differently from an empty
// one. No state is shared between tests, but inside a test later steps reuse and change earlier
// objects, so the order of the steps matters.
std::string Phrase(const std::optional<SnmpSecret>& secret) {
    return secret ? std::string(secret->View()) : std::string("<unset>");
}

// Starts from fresh defaults on each call, because ParseSnmpConf adds to the object it is given.
// The name passed along is the one that problem messages begin with, as in "snmp.conf:2:".
SnmpConfDefaults ParseText(const std::string& text) {
    SnmpConfDefaults defaults;
    ParseSnmpConf(text, "snmp.conf", defaults);
    return defaults;
}

TEST(SnmpConfTest, LinesAreReadAsNetSnmpReadsThem) {
    struct Case {
        const char* name;
        const char* text;
        const char* auth; // the passphrase made of it
    };
    // The text column is C++ source, so the escaped quote row is the line "say \"hi\" now" in the
    // file and gives say "hi" now. A '#' opens a comment only as the first character after any
    // blanks; further along it belongs to the value. Rows where no line sets the passphrase expect
    // <unset>.
    const std::vector<Case> cases = {
        {"plain", "defAuthPassphrase passphrase1\n", "passphrase1"},
        {"blanks inside kept", "defAuthPassphrase pass phrase one\n", "pass phrase one"},
        {"blanks around dropped", "defAuthPassphrase  \t pass phrase   \n", "pass phrase"},
        {"a tab after the name", "defAuthPassphrase\tpassphrase1\n", "passphrase1"},
        {"carriage returns", "defAuthPassphrase passphrase1\r\n", "passphrase1"},
        {"no line end", "defAuthPassphrase passphrase1", "passphrase1"},
        {"any case", "DEFAUTHPASSPHRASE passphrase1\n", "passphrase1"},
        {"[snmp] in front", "[snmp] defAuthPassphrase passphrase1\n", "passphrase1"},
        {"a '#' inside is kept", "defAuthPassphrase phrase #2 # not a comment\n",
         "phrase #2 # not a comment"},
        {"double quotes taken off", "defAuthPassphrase \"pass phrase one\"\n", "pass phrase one"},
        {"an escaped quote", "defAuthPassphrase \"say \\\"hi\\\" now\"\n", "say \"hi\" now"},
        {"single quotes are characters", "defAuthPassphrase 'passphrase1'\n", "'passphrase1'"},
        {"a comment line", "# defAuthPassphrase wrong-one\n", "<unset>"},
        {"an indented comment", "   # defAuthPassphrase wrong-one\n", "<unset>"},
        {"the later line wins", "defAuthPassphrase first-one\ndefAuthPassphrase second-one\n",
         "second-one"},
        {"a longer name is another", "defAuthPassphrases passphrase1\n", "<unset>"},
        {"nothing", "", "<unset>"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; the check below does not stop the loop, so the
        // remaining rows still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Phrase(ParseText(c.text).authPassphrase), c.auth);
    }
}

TEST(SnmpConfTest, DefaultsOfTheV3Options) {
    // Mixes spellings on purpose: a user name with a blank and no quotes, a lower-case sha-256, a
    // quoted context, and a mibs line that sets none of these defaults and must not count as a
    // problem.
    const SnmpConfDefaults defaults = ParseText("# what snmpget uses\n"
                                                "defVersion 3\n"
                                                "defSecurityName operator one\n"
                                                "defSecurityLevel authPriv\n"
                                                "defAuthType sha-256\n"
                                                "defPrivType AES-192\n"
                                                "defContext \"bridge 1\"\n"
                                                "defPrivPassphrase privacy-pass\n"
                                                "defPassphrase both-pass\n"
                                                "mibs +ALL\n");
    EXPECT_EQ(defaults.user, "operator one");
    EXPECT_EQ(defaults.level, SnmpSecurityLevel::AuthPriv);
    EXPECT_EQ(defaults.auth, SnmpAuthProtocol::SHA256);
    EXPECT_EQ(defaults.priv, SnmpPrivProtocol::AES192);
    EXPECT_EQ(defaults.context, "bridge 1");
    // Parsing keeps defPassphrase apart and does not copy it into the unset authentication
    // passphrase. Standing in for a missing one is left to ChooseSecurity.
    EXPECT_EQ(Phrase(defaults.authPassphrase), "<unset>");
    EXPECT_EQ(Phrase(defaults.privPassphrase), "privacy-pass");
    EXPECT_EQ(Phrase(defaults.passphrase), "both-pass");
    EXPECT_TRUE(defaults.problems.empty());

    // A value that is none of net-snmp's is named with its file and line, and
    // leaves the earlier one in force.
    const SnmpConfDefaults bad = ParseText("defAuthType SHA\n"
                                           "defAuthType SHA-1024\n"
                                           "defSecurityLevel secret\n"
                                           "defPrivType 3DES\n");
    EXPECT_EQ(bad.auth, SnmpAuthProtocol::SHA);
    // Level and privacy type had no earlier valid line, so they stay unset instead of taking some
    // default.
    EXPECT_FALSE(bad.level);
    EXPECT_FALSE(bad.priv);
    ASSERT_EQ(bad.problems.size(), 3u);
    EXPECT_NE(bad.problems[0].find("snmp.conf:2: defAuthType SHA-1024"), std::string::npos)
        << bad.problems[0];
    EXPECT_NE(bad.problems[1].find("snmp.conf:3"), std::string::npos) << bad.problems[1];
    EXPECT_NE(bad.problems[2].find("3DES"), std::string::npos) << bad.problems[2];

    // A passphrase is never quoted in a problem, whatever it holds.
    const SnmpConfDefaults secret = ParseText("defAuthPassphrase SHA-1024 secret\n");
    // The passphrase begins with SHA-1024, the word refused above as a defAuthType value; here it
    // is plain text and is not checked against any names.
    EXPECT_TRUE(secret.problems.empty());
}

TEST(SnmpConfTest, FilesAreWhereNetSnmpLooksForThem) {
    using Files = std::vector<std::string>;
    // A null first argument means no folder list is set, and only then is the home folder used.
    EXPECT_EQ(SnmpConfFiles(nullptr, "/home/op"), Files{"/home/op/.snmp/snmp.conf"});
    // An empty or null home gives no path at all, rather than one starting at the root.
    EXPECT_EQ(SnmpConfFiles(nullptr, ""), Files{});
    EXPECT_EQ(SnmpConfFiles(nullptr, nullptr), Files{});
    // A list replaces the home folder, and each of its folders gives two files, with
    // snmp.local.conf after snmp.conf.
    EXPECT_EQ(SnmpConfFiles("/etc/snmp:/home/op/conf", "/home/op"),
              (Files{"/etc/snmp/snmp.conf", "/etc/snmp/snmp.local.conf", "/home/op/conf/snmp.conf",
                     "/home/op/conf/snmp.local.conf"}));
    // An empty folder in the list is no folder; an empty list is none at all.
    EXPECT_EQ(SnmpConfFiles("::/a:", "/home/op"), (Files{"/a/snmp.conf", "/a/snmp.local.conf"}));
    // Unlike null, an empty list does not fall back to the home folder.
    EXPECT_EQ(SnmpConfFiles("", "/home/op"), Files{});
}

TEST(SnmpConfTest, AFileOthersCanReadKeepsItsPassphrasesUnused) {
    TempDir dir;
    const std::string shared = dir.Write("shared.conf", "defSecurityName from-shared\n"
                                                        "defAuthType SHA\n");
    const std::string open = dir.Write("open.conf", "defSecurityName from-open\n"
                                                    "defAuthPassphrase open-secret\n");
    const std::string own = dir.Write("own.conf", "defPrivPassphrase own-secret\n");
    struct Case {
        const char* name;
        mode_t openMode;
        bool refused;
    };
    // What decides is the last two octal digits: 0640 lets the group read and is refused, while
    // 0600 and 0700 both end in 00 and pass.
    const std::vector<Case> cases = {
        {"others can read", 0644, true},
        {"the group can read", 0640, true},
        {"only the owner", 0600, false},
        {"the owner may write too, others nothing", 0700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Modes are set explicitly in each pass, since the umask shapes the mode of a newly made
        // file and would make the cases depend on the environment.
        ASSERT_EQ(::chmod(shared.c_str(), 0644), 0); // no passphrase: read whatever its mode
        ASSERT_EQ(::chmod(open.c_str(), c.openMode), 0);
        ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
        // The order carries the test: open comes after shared, so the user name shows whether open
        // was used, and own comes last to show that reading goes on after a refusal. The missing
        // file must not add to the refused list.
        const SnmpConfRead read = ReadSnmpConf({shared, dir.Path() + "/missing.conf", open, own});
        EXPECT_EQ(Phrase(read.defaults.privPassphrase), "own-secret");
        EXPECT_EQ(read.defaults.auth, SnmpAuthProtocol::SHA);
        if (c.refused) {
            ASSERT_EQ(read.refused.size(), 1u);
            const std::string& box = read.refused[0];
            EXPECT_NE(box.find(open), std::string::npos) << box;
            EXPECT_NE(box.find("can be read by other users"), std::string::npos) << box;
            EXPECT_NE(box.find("chmod 600 " + open), std::string::npos) << box;
            // The message names the file and the remedy but must not reveal the passphrase.
            EXPECT_EQ(box.find("open-secret"), std::string::npos) << box;
            // The whole file is left out, not only its passphrase.
            EXPECT_EQ(read.defaults.user, "from-shared");
            EXPECT_EQ(Phrase(read.defaults.authPassphrase), "<unset>");
        } else {
            EXPECT_TRUE(read.refused.empty());
            EXPECT_EQ(read.defaults.user, "from-open");
            EXPECT_EQ(Phrase(read.defaults.authPassphrase), "open-secret");
        }
    }
}

TEST(SnmpConfTest, TheCommandLineOverSnmpConfOverNetSnmpsDefaults) {
    SnmpConfRead conf;
    conf.defaults = ParseText("defSecurityName conf-user\n"
                              "defSecurityLevel authPriv\n"
                              "defAuthType SHA-512\n"
                              "defPrivType AES-256\n"
                              "defContext conf-context\n"
                              "defAuthPassphrase auth-secret\n"
                              "defPrivPassphrase priv-secret\n");
    // Only the version is chosen, so every other value below has to come from conf.
    SnmpV3Choices v3;
    v3.version = SnmpVersionSetting::V3;
    const SnmpSecurity fromConf = ChooseSecurity(v3, conf).security;
    EXPECT_EQ(fromConf.version, SnmpVersionSetting::V3);
    EXPECT_EQ(fromConf.user, "conf-user");
    EXPECT_EQ(fromConf.level, SnmpSecurityLevel::AuthPriv);
    EXPECT_EQ(fromConf.auth, SnmpAuthProtocol::SHA512);
    EXPECT_EQ(fromConf.priv, SnmpPrivProtocol::AES256);
    EXPECT_EQ(fromConf.context, "conf-context");
    EXPECT_EQ(fromConf.authPassphrase.View(), "auth-secret");
    EXPECT_EQ(fromConf.privPassphrase.View(), "priv-secret");

    v3.user = "cli-user";
    v3.level = SnmpSecurityLevel::AuthNoPriv;
    v3.auth = SnmpAuthProtocol::SHA224;
    // An empty context is still a choice, unlike one left unset, so it overrides conf-context.
    v3.context = "";
    const SnmpSecurity fromLine = ChooseSecurity(v3, conf).security;
    EXPECT_EQ(fromLine.user, "cli-user");
    EXPECT_EQ(fromLine.level, SnmpSecurityLevel::AuthNoPriv);
    EXPECT_EQ(fromLine.auth, SnmpAuthProtocol::SHA224);
    EXPECT_EQ(fromLine.priv, SnmpPrivProtocol::None); // no privacy at authNoPriv
    // The level chosen on the command line also drops the privacy passphrase that conf supplies.
    EXPECT_TRUE(fromLine.privPassphrase.Empty());
    EXPECT_EQ(fromLine.context, "");

    // Nothing configured: what snmpget does, noAuthNoPriv, and MD5 and DES
    // once a level asks for them; defPassphrase stands for both passphrases.
    SnmpV3Choices bare;
    bare.version = SnmpVersionSetting::V3;
    bare.level = SnmpSecurityLevel::AuthPriv;
    SnmpConfRead generic;
    // The specific line beats the general one: privacy keeps priv-secret, and only authentication,
    // which has no line of its own, gets both-secret.
    generic.defaults = ParseText("defPassphrase both-secret\ndefPrivPassphrase priv-secret\n");
    const SnmpSecurity net = ChooseSecurity(bare, generic).security;
    EXPECT_EQ(net.auth, SnmpAuthProtocol::MD5);
    EXPECT_EQ(net.priv, SnmpPrivProtocol::DES);
    EXPECT_EQ(net.authPassphrase.View(), "both-secret");
    EXPECT_EQ(net.privPassphrase.View(), "priv-secret");
    // With the level gone and an empty conf, nothing asks for authentication, so the protocol is
    // None and not MD5.
    bare.level.reset();
    EXPECT_EQ(ChooseSecurity(bare, {}).security.level, SnmpSecurityLevel::NoAuthNoPriv);
    EXPECT_EQ(ChooseSecurity(bare, {}).security.auth, SnmpAuthProtocol::None);

    // Without SNMPv3 snmp.conf is not used at all.
    SnmpV3Choices v2;
    // Passes the same filled conf as above, so an empty user shows that conf-user was not picked
    // up.
    const SecuritySetup plain = ChooseSecurity(v2, conf);
    EXPECT_EQ(plain.security.version, SnmpVersionSetting::V2c);
    EXPECT_TRUE(plain.security.user.empty());
    EXPECT_TRUE(plain.security.authPassphrase.Empty());

    // The refused files and the values that could not be used are told.
    conf.refused = {"refused box"};
    conf.defaults.problems = {"problem line"};
    // v3 still asks for SNMPv3 from the steps above. Refused files are listed ahead of unusable
    // values.
    EXPECT_EQ(ChooseSecurity(v3, conf).problems,
              (std::vector<std::string>{"refused box", "problem line"}));
}

} // namespace
