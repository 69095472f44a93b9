#pragma once
// The question PromptAmpParams asks for each "&name" prompt of a template file.

class AmpPromptDialog {
public:
    /// Makes PromptAmpParams ask with an input box captioned "Parameters ..." and the prompt
    /// "Value for " + the name (empty default; Cancel gives an empty value).
    static void Install();
};
