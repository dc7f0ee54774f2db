#pragma once

namespace edit {

class RecordHost;

// Sets or clears the tasted date of the focused record through an input box. A text the
// engine does not take as a date rolls the transaction back without a message.
void TasteDateActExecute(RecordHost &host);
// Toggles the wish flag of every selected record: stored and committed first, then the rows change.
void WishActExecute(RecordHost &host);
// The wish command's check mark follows the focused node.
void UpdateWishCheck(RecordHost &host);

} // namespace edit
