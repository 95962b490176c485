# The place page editor, the location picker, the client base and client detail, reports.
