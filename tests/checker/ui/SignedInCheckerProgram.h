#pragma once

namespace quillbox::test {

class LoopbackGateway;

// What the program finds when a user who signed in on an earlier day and turned the checker on starts
// it: the session kept, the checker's switch on, and a gateway that calls "wrld" a grammar mistake with
// the suggestion "world" (a single word the gateway calls a spelling mistake would be left to the local
// dictionary, whose suggestions vary with its version) and finds nothing in the deep pass.
// Call it under ASSERT_NO_FATAL_FAILURE.
void prepareSignedInCheckerProgram(LoopbackGateway &gateway);
// The gateway of that program, answering the grammar and deep passes so, for a checker of the test's own.
void answerWrldAsGrammarMistake(LoopbackGateway &gateway);

} // namespace quillbox::test
