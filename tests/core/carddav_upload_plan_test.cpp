// Which requests an upload of a file's cards makes, and which cards it refuses to send.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "carddav/upload_plan.h"

namespace qf::carddav {
namespace {

const std::string kFileText = "\nVERSION:3.0\nUID:u\nFN:Mine\nEND:VCARD\n";
const std::string kSameOnServer = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nFN:Mine\r\nEND:VCARD\r\n";
// kSameOnServer differs in bytes from kFileText (CRLF line endings among them), yet the cases
// expect the plan to treat it as the same card, while kOtherOnServer differs in FN and counts as
// other content.
const std::string kOtherOnServer =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nFN:Theirs\r\nEND:VCARD\r\n";

// One row of the table: the single card with UID "u", seen from the file, the server and the last
// download, together with the options and the step expected for it. The remembered record always
// carries digest "d1", so a fileDigest of "d1" means untouched in the file and any other value
// means changed there. A remembered etag that differs from serverEtag means the card changed on
// the server.
struct Case {
    const char* name;
    std::string fileDigest;                 // the file card's digest ("d1": as remembered)
    std::optional<std::string> serverEtag;  // none: not on the server
    // Set only in the rows where the plan has to compare contents; the loop checks that
    // needsServerText asks for it in exactly those rows.
    std::optional<std::string> serverText;
    std::optional<std::string> rememberedEtag;  // none: no record (digest "d1")
    // As the rows use it, the first flag turns on mirroring (removing server cards the file lacks)
    // and the second forces past conflicts.
    UploadChoices choices;
    StepKind kind;
    ConflictReason reason;
    // Empty when the request carries no etag condition. Otherwise it is the etag the server copy
    // must still have: "changed in the file only" expects the remembered and current "e1", while a
    // forced update over a server change expects the server's current "e2".
    std::string ifMatch;
};

TEST(UploadPlan, OneCardOfTheFile) {
    // A worked row: digest "d2" against remembered "d1", and server "e2" against remembered "e1",
    // is a change on both sides. With kOtherOnServer it is a conflict, with kSameOnServer it is
    // unchanged, and forced it becomes an update conditioned on "e2".
    const Case cases[] = {
        {"new", "d1", {}, {}, {}, {}, StepKind::create, ConflictReason::none, ""},
        {"untouched on both sides",
         "d1",
         "e1",
         {},
         "e1",
         {},
         StepKind::unchanged,
         ConflictReason::none,
         ""},
        {"changed in the file only",
         "d2",
         "e1",
         {},
         "e1",
         {},
         StepKind::update,
         ConflictReason::none,
         "e1"},
        {"changed on the server only",
         "d1",
         "e2",
         {},
         "e1",
         {},
         StepKind::unchanged,
         ConflictReason::none,
         ""},
        {"changed on both sides",
         "d2",
         "e2",
         kOtherOnServer,
         "e1",
         {},
         StepKind::conflict,
         ConflictReason::changedOnServer,
         ""},
        {"changed on both sides, forced",
         "d2",
         "e2",
         kOtherOnServer,
         "e1",
         {false, true},
         StepKind::update,
         ConflictReason::none,
         "e2"},
        {"the same change on both sides",
         "d2",
         "e2",
         kSameOnServer,
         "e1",
         {},
         StepKind::unchanged,
         ConflictReason::none,
         ""},
        {"never downloaded, equal as cards",
         "d9",
         "e1",
         kSameOnServer,
         {},
         {},
         StepKind::unchanged,
         ConflictReason::none,
         ""},
        {"never downloaded, other content",
         "d9",
         "e1",
         kOtherOnServer,
         {},
         {},
         StepKind::conflict,
         ConflictReason::differsOnServer,
         ""},
        {"never downloaded, other content, forced",
         "d9",
         "e1",
         kOtherOnServer,
         {},
         {false, true},
         StepKind::update,
         ConflictReason::none,
         "e1"},
        {"deleted on the server, untouched in the file",
         "d1",
         {},
         {},
         "e1",
         {},
         StepKind::unchanged,
         ConflictReason::none,
         ""},
        {"deleted on the server, changed in the file",
         "d2",
         {},
         {},
         "e1",
         {},
         StepKind::conflict,
         ConflictReason::deletedOnServer,
         ""},
        {"deleted on the server, forced back",
         "d2",
         {},
         {},
         "e1",
         {false, true},
         StepKind::create,
         ConflictReason::none,
         ""},
    };
    for (const Case& c : cases) {
        const std::vector<FileCard> file = {FileCard{"u", c.fileDigest, kFileText}};
        ServerCards server;
        // The server entry exists only when serverEtag is set; serverText may still be absent,
        // meaning the plan is not given the server's text.
        if (c.serverEtag) server["u"] = ServerCard{"/book/u.vcf", *c.serverEtag, c.serverText};
        RememberedCards remembered;
        if (c.rememberedEtag)
            remembered["u"] = RememberedCard{"/book/u.vcf", *c.rememberedEtag, "d1"};
        // The braces in third place give no server cards without a UID; the mirror test fills that
        // argument.
        const std::vector<UploadStep> steps = planUpload(file, server, {}, remembered, c.choices);
        // One file card always yields exactly one step, and that step points back at file index 0.
        ASSERT_EQ(steps.size(), 1U) << c.name;
        EXPECT_EQ(steps[0].kind, c.kind) << c.name;
        EXPECT_EQ(steps[0].reason, c.reason) << c.name;
        EXPECT_EQ(steps[0].ifMatch, c.ifMatch) << c.name;
        EXPECT_EQ(steps[0].fileIndex, std::optional<std::size_t>(0)) << c.name;
        // A card already on the server keeps its server href; otherwise the href is the UID plus
        // ".vcf". This holds even for "deleted on the server, forced back", which gets "u.vcf".
        EXPECT_EQ(steps[0].href, c.serverEtag ? "/book/u.vcf" : "u.vcf") << c.name;
        if (c.serverEtag) {
            // Whenever the plan compared texts, it had asked for the server's.
            const RememberedCard* known = c.rememberedEtag ? &remembered["u"] : nullptr;
            const bool compared = c.serverText.has_value();
            // For example, "changed on both sides" needs the server text, since both the digest
            // and the etag moved. "changed in the file only" does not, since the etag is still
            // "e1".
            EXPECT_EQ(needsServerText(file[0], server["u"], known), compared) << c.name;
        }
    }
}

// Both file cards are still planned, one step each: the first as a create, the second refused with
// duplicateUid.
TEST(UploadPlan, ASecondCardWithTheSameUidIsNotSent) {
    const std::vector<FileCard> file = {FileCard{"u", "d1", kFileText},
                                        FileCard{"u", "d2", kFileText}};
    const std::vector<UploadStep> steps = planUpload(file, {}, {}, {}, {});
    ASSERT_EQ(steps.size(), 2U);
    EXPECT_EQ(steps[0].kind, StepKind::create);
    EXPECT_EQ(steps[1].kind, StepKind::conflict);
    EXPECT_EQ(steps[1].reason, ConflictReason::duplicateUid);
}

TEST(UploadPlan, MirrorDeletesOnlyWhatTheFileDoesNotHold) {
    const std::vector<FileCard> file = {FileCard{"kept", "d1", kFileText}};
    // "kept" is in the file. "gone" is on the server only, with no record of a download. "changed"
    // was remembered at "e3" but is now "e9" on the server.
    const ServerCards server = {
        {"kept", ServerCard{"/b/kept.vcf", "e1", std::nullopt}},
        {"gone", ServerCard{"/b/gone.vcf", "e2", std::nullopt}},
        {"changed", ServerCard{"/b/changed.vcf", "e9", std::nullopt}},
    };
    const std::vector<ServerCard> withoutUid = {ServerCard{"/b/nameless.vcf", "e4", std::nullopt}};
    const RememberedCards remembered = {
        {"kept", RememberedCard{"/b/kept.vcf", "e1", "d1"}},
        {"changed", RememberedCard{"/b/changed.vcf", "e3", "d3"}},
    };
    // Without mirroring, the only step is the one for the file's card.
    EXPECT_EQ(planUpload(file, server, withoutUid, remembered, {}).size(), 1U)
        << "without --mirror the server's other cards stay";

    const std::vector<UploadStep> steps =
        planUpload(file, server, withoutUid, remembered, {true, false});
    // The file card comes first, then removals by UID ("changed" sorts before "gone"), then the
    // card without a UID.
    ASSERT_EQ(steps.size(), 4U);
    EXPECT_EQ(steps[0].kind, StepKind::unchanged);
    // Removals in the order of their UIDs, the cards without one last.
    EXPECT_EQ(steps[1].uid, "changed");
    EXPECT_EQ(steps[1].kind, StepKind::conflict);
    // Its server etag "e9" differs from the remembered "e3", so it is not removed unasked.
    EXPECT_EQ(steps[1].reason, ConflictReason::changedBeforeDelete);
    EXPECT_EQ(steps[2].uid, "gone");
    EXPECT_EQ(steps[2].kind, StepKind::remove);
    // The delete is conditioned on the server's current etag.
    EXPECT_EQ(steps[2].ifMatch, "e2");
    EXPECT_EQ(steps[2].href, "/b/gone.vcf");
    // Removal steps have no file card behind them.
    EXPECT_FALSE(steps[2].fileIndex.has_value());
    EXPECT_EQ(steps[3].kind, StepKind::remove);
    EXPECT_EQ(steps[3].href, "/b/nameless.vcf");

    const std::vector<UploadStep> forced =
        planUpload(file, server, withoutUid, remembered, {true, true});
    EXPECT_EQ(forced[1].kind, StepKind::remove);
    // When forced, the changed card is removed, conditioned on its current etag "e9" rather than
    // the remembered "e3".
    EXPECT_EQ(forced[1].ifMatch, "e9");
}

}  // namespace
}  // namespace qf::carddav
