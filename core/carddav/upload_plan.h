// Which requests an upload of a file's cards to an address book makes: matched by UID, new
// cards created, changed cards replaced only over the version they were based on, and never a
// card that someone else changed since the file was downloaded.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qf::carddav {

// One card of the file to upload.
struct FileCard {
    std::string uid;
    std::string digest;  // of canonicalCardText(text), by the caller's digest
    std::string text;    // the card's text, as the document holds it
};

// A card as the server lists it; text only when it was fetched.
struct ServerCard {
    std::string href;
    std::string etag;
    std::optional<std::string> text;
};

// What was remembered of a card when the file was downloaded (or last uploaded): where it
// lives, the ETag it had then and the digest of the card's text as the file held it.
struct RememberedCard {
    std::string href;
    std::string etag;
    std::string digest;
};

enum class StepKind {
    create,     // PUT If-None-Match: *
    update,     // PUT If-Match: ifMatch
    remove,     // DELETE If-Match: ifMatch
    unchanged,  // nothing to send
    conflict,   // not sent: reason says why
};

enum class ConflictReason {
    none,
    changedOnServer,      // changed on the server since the download, and in the file too
    deletedOnServer,      // deleted on the server since the download, changed in the file
    differsOnServer,      // never downloaded into this file, and the server's text differs
    changedBeforeDelete,  // --mirror would delete a card changed on the server since
    duplicateUid,         // an earlier card of the file has the same UID
};

struct UploadStep {
    StepKind kind = StepKind::unchanged;
    ConflictReason reason = ConflictReason::none;
    std::optional<std::size_t> fileIndex;  // the card of the file; none for a removal
    std::string uid;
    std::string href;     // the server's href, or for a new card the resource name to make
    std::string ifMatch;  // the ETag the request is conditional on
};

struct UploadChoices {
    bool mirror = false;  // delete the server's cards that the file does not hold
    bool force = false;   // replace what differs, even when changed on the server since
};

// Server cards by UID, and what was remembered by UID.
using ServerCards = std::map<std::string, ServerCard>;
using RememberedCards = std::map<std::string, RememberedCard>;

// True when planUpload needs the server's text of this card to decide: when nothing was
// remembered of it, or the server's ETag changed since and the file's card changed too.
bool needsServerText(const FileCard& card, const ServerCard& server,
                     const RememberedCard* remembered);

// The steps of an upload, the file's cards first in their order, then the removals. A new
// card's href is resourceNameForUid of its UID; serverOnly lists server cards without a UID
// (by href and ETag), which only --mirror touches. Every server card whose text
// needsServerText asks for must have it.
std::vector<UploadStep> planUpload(const std::vector<FileCard>& file, const ServerCards& server,
                                   const std::vector<ServerCard>& serverWithoutUid,
                                   const RememberedCards& remembered, const UploadChoices& choices);

}  // namespace qf::carddav
