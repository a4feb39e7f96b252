// A component whose only content is its string table (testmodule.strings).
