#pragma once
// The program's build-date text, as the compiler writes it: a three-letter month, a
// blank, the day padded to two characters with a blank, a blank and the four-digit year
// ("May  3 2002").

const char* ProgramBuildDateText();
