#pragma once

// A field that takes digits only, at most `maxDigits` of them (a money field, minutes): other
// characters never enter it, typed or pasted. The number keyboard is asked for.

class DSField;

void keepDigits(DSField* field, int maxDigits = 12);
