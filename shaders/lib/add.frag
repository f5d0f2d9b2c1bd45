// Union of two distance-and-material pairs; on equal distances the second pair wins.

void add(in vec2 sda, in vec2 sdb, out vec2 sdf)
{
    sdf = (sda.x < sdb.x) ? sda : sdb;
}
