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

// The bottle commands on the focused record, stored and committed first, then its row changes:
// open a bottle (open, today, full), pour (`step` per cent less), finish the bottle (one owned
// less, the next one sealed when any remain).
void OpenBottleActExecute(RecordHost &host);
void PourActExecute(RecordHost &host, int step);
void FinishBottleActExecute(RecordHost &host);

} // namespace edit
