import bisect
t = []
seed = 12345
for i in range(1, 200001):
    seed = (seed * 1103515245 + 12345) % 2147483648
    t.append('item' + str(seed % 1000000))
t.sort(key=str.upper)
keys = [s.upper() for s in t]
found = 0
for i in range(1, 200001):
    k = ('item' + str(i * 5)).upper()
    j = bisect.bisect_left(keys, k)
    if j < len(keys) and keys[j] == k: found += 1
print(len(t), found, t[0])
