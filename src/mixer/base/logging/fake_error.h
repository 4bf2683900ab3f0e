// Fault injection. From the shell a tester declares numbered fault points that fail in a chosen rhythm; the
// code at such a point asks FakeError whether to behave as if something had gone wrong. No lock.
#pragma once

namespace mixer {

// Forgets all fault points.
void InitFakeError();

// Each state lasts that many calls of FakeError, or for ever with 0. Gives -1 when the table is full.
int AddFakeError(int id, int startWithError, int errorCalls, int okCalls);
void DelFakeError(int id);

// -1 for an error; 0 for none, and for an id that nobody has declared.
int FakeError(int id);

}  // namespace mixer
