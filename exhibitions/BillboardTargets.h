#pragma once

#include "core/model/Records.h"

class QUrl;
class ViewController;

// What a tapped billboard does, for every carousel that shows billboards (the home, an
// exhibition's hub and an exhibitor category's booth list).
namespace BillboardTargets {
enum Kind { WebAddress = 0, Exhibition = 1, Exhibitor = 3, Product = 5 };

// Reports the tap to the back end; a refusal shows the back end's text.
void report(int billboardId);

// Reports the tap, then opens the billboard's target from the screen: the address in
// o["url"] outside the app (http and https only), the hub of o["exh_id"], the exhibitor
// page of o["ee_id"] (with o["p.opt"] as its opt) or the product o["id"]. Ids are read as
// numbers whether sent as numbers or texts. Returns whether the kind is one of these.
bool open(ViewController *from, const Billboard &billboard);

// A value of the billboard's target parameters as a number; 0 when absent or not a number.
int targetId(const Billboard &billboard, const char *key);
// The web address of a kind-0 billboard; empty unless it is http or https.
QUrl webAddress(const Billboard &billboard);
} // namespace BillboardTargets
