// A power-loss model of the files the stream layer touches, for the tests: it observes the
// stream layer through the fault seam (platform/faults.h) and can put every file back to what a
// disk would hold after the power went.
#pragma once

namespace power_loss {

// From Record on, the model keeps for every file the stream layer opens or removes its durable
// state: its content as at its first touch or its last sync, and whether it exists as at its
// first touch or the last sync of its folder. PowerLoss puts every such file back to that state:
// unsynced writes and truncations are undone, a file created since the last sync of its folder
// vanishes, a file removed since then comes back (the same file, kept under another name in its
// folder until then, so its identity survives as on a real disk). Folders are told apart by their
// spelling in the paths. The model needs each path to be removed at most once while recording,
// and no rename; Modelled is false when that was not so. faults::Reset ends the recording.
void Record();
void PowerLoss();
bool Modelled();

}  // namespace power_loss
