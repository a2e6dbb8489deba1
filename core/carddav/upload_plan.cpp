/*
 * Plans a CardDAV upload. Each file card is compared with the server card of the same UID and with
 * what was remembered from the last download (etag and digest), giving one step per file card in
 * file order. In mirror mode, removal steps follow for server cards the file lacks. Without force,
 * any change that would overwrite or bring back a server-side change becomes a conflict step
 * instead.
 */
#include "carddav/upload_plan.h"

#include <set>

#include "carddav/card_identity.h"

namespace qf::carddav {

namespace {

const RememberedCard* find(const RememberedCards& remembered, const std::string& uid) {
    const auto it = remembered.find(uid);
    return it == remembered.end() ? nullptr : &it->second;
}

UploadStep stepFor(std::size_t index, const FileCard& card, StepKind kind) {
    UploadStep step;
    step.kind = kind;
    step.fileIndex = index;
    step.uid = card.uid;
    return step;
}

UploadStep conflict(UploadStep step, ConflictReason reason) {
    step.kind = StepKind::conflict;
    step.reason = reason;
    return step;
}

// A card the server holds under the same UID.
UploadStep planExisting(std::size_t index, const FileCard& card, const ServerCard& server,
                        const RememberedCard* remembered, const UploadChoices& choices) {
    UploadStep step = stepFor(index, card, StepKind::unchanged);
    step.href = server.href;
    if (remembered != nullptr && remembered->etag == server.etag) {
        // Nobody changed it on the server: send it when the file changed it.
        if (card.digest == remembered->digest) return step;
        step.kind = StepKind::update;
        step.ifMatch = remembered->etag;
        return step;
    }
    if (remembered != nullptr && card.digest == remembered->digest) {
        // Changed on the server only: the server's version stands.
        return step;
    }
    // With no settling history, identical content (folding and line ends aside) needs no upload; a
    // missing server.text falls through to a conflict or a forced update.
    if (server.text && sameCard(*server.text, card.text)) return step;
    if (!choices.force) {
        return conflict(step, remembered != nullptr ? ConflictReason::changedOnServer
                                                    : ConflictReason::differsOnServer);
    }
    step.kind = StepKind::update;
    // A forced update sends the etag just seen, so it overwrites only that server version.
    step.ifMatch = server.etag;
    return step;
}

}  // namespace

bool needsServerText(const FileCard& card, const ServerCard& server,
                     const RememberedCard* remembered) {
    // Mirrors planExisting: the server text is compared only when neither etag nor digest settles
    // the case, and always when nothing was remembered.
    if (remembered == nullptr) return true;
    return remembered->etag != server.etag && card.digest != remembered->digest;
}

std::vector<UploadStep> planUpload(const std::vector<FileCard>& file, const ServerCards& server,
                                   const std::vector<ServerCard>& serverWithoutUid,
                                   const RememberedCards& remembered,
                                   const UploadChoices& choices) {
    std::vector<UploadStep> steps;
    steps.reserve(file.size());
    std::set<std::string> seen;
    for (std::size_t i = 0; i < file.size(); ++i) {
        const FileCard& card = file[i];
        // Only the first card of a UID is planned; later ones become duplicateUid conflicts.
        if (!seen.insert(card.uid).second) {
            steps.push_back(
                conflict(stepFor(i, card, StepKind::conflict), ConflictReason::duplicateUid));
            continue;
        }
        const RememberedCard* known = find(remembered, card.uid);
        if (const auto it = server.find(card.uid); it != server.end()) {
            steps.push_back(planExisting(i, card, it->second, known, choices));
            continue;
        }
        UploadStep step = stepFor(i, card, StepKind::create);
        step.href = resourceNameForUid(card.uid);
        // With force, both cases below stay a create under the UID's resource name.
        if (known != nullptr) {
            // Deleted on the server since the download: that deletion stands unless the file
            // changed the card (then it is a conflict) or --force brings it back.
            if (card.digest == known->digest && !choices.force) {
                step.kind = StepKind::unchanged;
            } else if (!choices.force) {
                step = conflict(step, ConflictReason::deletedOnServer);
            }
        }
        steps.push_back(std::move(step));
    }
    // Removals come only in mirror mode, after all file steps.
    if (!choices.mirror) return steps;
    auto removal = [&](const std::string& uid, const ServerCard& card) {
        UploadStep step;
        step.kind = StepKind::remove;
        step.uid = uid;
        step.href = card.href;
        step.ifMatch = card.etag;
        // Cards without a UID have no history, so their removal is never a conflict.
        const RememberedCard* known = uid.empty() ? nullptr : find(remembered, uid);
        // A remembered etag that differs shows a server change since the download; deleting it
        // then needs force.
        if (known != nullptr && known->etag != card.etag && !choices.force) {
            step = conflict(step, ConflictReason::changedBeforeDelete);
        }
        steps.push_back(std::move(step));
    };
    for (const auto& [uid, card] : server) {
        if (!seen.contains(uid)) removal(uid, card);
    }
    for (const ServerCard& card : serverWithoutUid) removal({}, card);
    return steps;
}

}  // namespace qf::carddav
