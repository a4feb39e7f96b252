// What the document record classes name in their transmittal operations
// without needing the classes themselves.
#pragma once

class vydmFileManager;
class vydmBufferedFileDataSource;
class qzDocContactDataSource;
class TransmittalItemData;
