/*
 * Turns a failure of the address book client into the sentence the window shows, in the current
 * language, with several failure kinds sharing one sentence and an empty string where there is
 * nothing to say.
 */
#include "address_book_problem.h"

#include "l10n/l10n.h"

namespace qf {

QString addressBookProblemText(const S& s, const carddav::Problem& problem) {
    using carddav::Failure;
    std::string text;
    switch (problem.kind) {
        // No failure and a cancel both give an empty QString, so a caller can test the result with
        // isEmpty before showing anything.
        case Failure::none:
        case Failure::cancelled:
            return QString();
        case Failure::wrongPassword:
        case Failure::needsUser:
        case Failure::noPassword:
            text = s.carddav_wrong_password();
            break;
        case Failure::notAddressBook:
        case Failure::badAddress:
            text = s.carddav_not_address_book();
            break;
        case Failure::unreachable:
        case Failure::serverError:
            text = s.carddav_unreachable();
            break;
        case Failure::timeout:
            text = s.carddav_timeout();
            break;
        case Failure::untrustedCertificate:
            // The certificate's fingerprint is put into the sentence.
            text = s.carddav_untrusted(problem.fingerprint.toStdString());
            break;
        case Failure::plainHttpToOtherHost:
            text = s.carddav_plain_http();
            break;
        case Failure::redirectedElsewhere:
            // User info is stripped from the address first, so a user name or password carried in
            // the URL never appears in the message.
            text = s.carddav_redirected(
                problem.url.toDisplayString(QUrl::RemoveUserInfo).toStdString());
            break;
        case Failure::tooLarge:
        case Failure::badAnswer:
            text = s.carddav_bad_answer();
            break;
    }
    return QString::fromStdString(text);
}

}  // namespace qf
